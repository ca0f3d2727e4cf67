#pragma once
// The emote sender of a player character. The owner's emote buttons reach it through
// the scene's EmoteSystem; it sends "PlayEmoteSound" to everybody (not buffered:
// later joiners do not hear past emotes), and on every client that has not muted
// emotes the same character plays one random sound of that emote.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetView.h"
#include "player/Emote.h"

namespace hollow {

class EmoteSystem;

class EmoteController : public Behaviour {
  HOLLOW_COMPONENT(EmoteController, Behaviour)

 public:
  Ref<AudioSource> source;            ///< plays the emotes at the character
  std::vector<Ref<Emote>> allEmotes;  ///< what this character can utter
  bool canPlayEmote = true;           ///< sending is allowed
  bool canHear = true;                ///< flipped by ChangeCanHear; not read
  Ref<net::NetView> PV;

 private:
  Ref<EmoteSystem> system;  // the scene's, taken before the first frame

 public:
  /// The owner's character: becomes the scene's emote sender.
  void Initialize();
  /// Owner: sends "PlayEmoteSound" with `ıd`, unless sending is off or emotes are muted.
  void PlayEmote(int32_t ıd);
  /// Remote call from the owner: one sound of emote `ıd`, unless muted here.
  void PlayEmoteSound(int32_t ıd);
  /// One random clip of emote `ıd`; empty when no emote has that number.
  std::string getClips(int32_t ıd);
  void ChangeCanHear();

 protected:
  void Start() override;
  /// The emote keys (1 to 3) play the three emotes, as the emote buttons do.
  void Update() override;

 private:
  EmoteSystem* System() const;
  std::minstd_rand random_{World::DrawSeed()};
};

}  // namespace hollow
