#pragma once
// One entry of the skin catalogue: a skin a player can wear. Its ID is the value of
// the player property "PlayerSkin" and of the stored setting "PlayerSkinID"; its
// name names its body template ("Skins/" + characterName) and the store's keys.

#include <cstdint>
#include <string>

#include "platform/engine/Math.h"

namespace hollow {

struct PlayerSkin {
  int32_t ID = 0;
  std::string characterName;   ///< shown in the store; "Skins/" + it is the body template
  std::string characterTag;    ///< the store's second line
  std::string portrait;        ///< picture under content/textures, for the store and lobby list
  bool realMoney = false;      ///< sold for real money
  int32_t realMoneyCount = 0;  ///< not read
  int32_t coinPrice = 0;
  int32_t watchAdsCount = 0;  ///< rewarded adverts that unlock it
  Vec3 pelvisOffset{0};       ///< not read
  Vec3 pelvisRotation{0};     ///< not read
  std::string avatar;         ///< the rig given to the body's animation controller
  std::string skinPlayer;     ///< not read
};

}  // namespace hollow
