/*
 * This keeps one replaceable service slot per World; lookups return its content, or the local
 * service while the slot is empty, as after installing null.
 */
#include "platform/ads/Ads.h"

#include "platform/ads/LocalAdService.h"
#include "platform/engine/World.h"

namespace hollow::ads {
namespace {
struct Installed {
  std::unique_ptr<AdService> service;
};
}  // namespace

AdService& AdService::Of(World& world) {
  auto& slot = world.state<Installed>().service;
  if (slot) return *slot;
  return LocalAdService::Of(world);
}

void AdService::Install(World& world, std::unique_ptr<AdService> service) {
  world.state<Installed>().service = std::move(service);
}

}  // namespace hollow::ads
