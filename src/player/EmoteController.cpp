/*
 * Sends this character's emotes and plays those that arrive. PlayEmote sends an emote's number to
 * all clients, and PlayEmoteSound turns it into a clip on each. Update answers the keys only while
 * the system's controller is this one, which Initialize sets.
 */
#include "player/EmoteController.h"

#include "player/EmoteSystem.h"
#include "session/vocabulary.h"
#include "ui/GameInput.h"

namespace hollow {

HOLLOW_TYPE(EmoteController) {
  t.Field("source", &EmoteController::source)
      .Field("allEmotes", &EmoteController::allEmotes)
      .Field("canPlayEmote", &EmoteController::canPlayEmote)
      .Field("canHear", &EmoteController::canHear)
      .Field("PV", &EmoteController::PV)
      .Operation("Initialize", &EmoteController::Initialize)
      .Operation("PlayEmote", &EmoteController::PlayEmote)
      .Rpc("PlayEmoteSound", &EmoteController::PlayEmoteSound, RpcSender::Owner)
      .Operation("getClips", &EmoteController::getClips)
      .Operation("ChangeCanHear", &EmoteController::ChangeCanHear);
}

void EmoteController::Start() {
  system = EmoteSystem::instance.get();
}

void EmoteController::Update() {
  // Only the scene's sender, the local player's character, answers the emote keys.
  EmoteSystem* s = System();
  if (!s || s->controller.get() != this) return;
  static constexpr const char* kKeys[] = {"Emote1", "Emote2", "Emote3"};
  for (int32_t i = 0; i < 3; ++i)
    if (GameInput::Pressed(kKeys[i])) s->PlayEmote(i);
}

// Falls back to the current instance while the cached reference is empty, as before Start.
EmoteSystem* EmoteController::System() const {
  if (EmoteSystem* s = system.get()) return s;
  return EmoteSystem::instance;
}

void EmoteController::Initialize() {
  if (EmoteSystem* s = System())
    s->controller = this;
  else
    log().Warning(describe() + ": no EmoteSystem in the scene; the emote buttons do nothing");
}

void EmoteController::PlayEmote(int32_t ıd) {
  EmoteSystem* s = System();
  if (!canPlayEmote || !s || !s->canHear || !PV) return;
  // Only the number travels, so each receiver picks its own clip and may play a different one.
  PV->RPC(session::rpc::PlayEmoteSound, net::RpcTarget::All, ıd);
}

void EmoteController::PlayEmoteSound(int32_t ıd) {
  EmoteSystem* s = System();
  if (!s || !s->canHear) return;
  std::string clip = getClips(ıd);
  if (clip.empty()) return;
  if (AudioSource* a = source.get())
    a->PlayOneShot(clip);
  else
    log().Warning(describe() + ": no source; emote " + std::to_string(ıd) + " is silent");
}

// The first entry with this number decides, even if it has no clips; an empty result means
// silence.
std::string EmoteController::getClips(int32_t ıd) {
  for (const Ref<Emote>& ref : allEmotes) {
    Emote* e = ref.get();
    if (!e || e->ıd != ıd) continue;
    if (e->clip.empty()) return {};
    // Both bounds are inclusive: three clips give 0 to 2. With none, size() - 1 would wrap, hence
    // the return above.
    std::uniform_int_distribution<size_t> pick(0, e->clip.size() - 1);
    return e->clip[pick(random_)];
  }
  return {};
}

void EmoteController::ChangeCanHear() {
  canHear = !canHear;
}

}  // namespace hollow
