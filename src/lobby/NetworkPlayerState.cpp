/*
 * Publishes the chosen skin ID as the local player's PlayerSkin property, the same key
 * NetworkPlayerInfo reads to pick the portrait.
 */
#include "lobby/NetworkPlayerState.h"

#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(NetworkPlayerState) {
  t.Operation("ChangePlayerSkinState", &NetworkPlayerState::ChangePlayerSkinState)
      .Operation("ChangingSkinState", &NetworkPlayerState::ChangingSkinState);
}

void NetworkPlayerState::ChangePlayerSkinState(int32_t id) {
  session::SetLocalPlayerProperty(net::NetClient::Of(*world()), session::keys::PlayerSkin,
                                  Value(id));
}

}  // namespace hollow
