/*
 * Finds the World's registry and removes components by pointer, keeping the others in order; the
 * registry does not own them.
 */
#include "platform/render/RenderRegistry.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace hollow {

RenderRegistry& RenderRegistry::Of(World& world) {
  return world.state<RenderRegistry>();
}

void RenderRegistry::Remove(MeshRenderer* r) {
  std::erase(renderers_, r);
}
void RenderRegistry::Remove(Light* l) {
  std::erase(lights_, l);
}
void RenderRegistry::Remove(Camera* c) {
  std::erase(cameras_, c);
}

}  // namespace hollow
