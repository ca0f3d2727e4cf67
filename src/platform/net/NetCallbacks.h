#pragma once
// The networking callbacks a behaviour may answer. A Behaviour that also derives
// from NetCallbacks receives them while it is active and enabled, between frames,
// in the order the events happened; the behaviours hear one event in scene order.
// One enabled by another's callback hears that event too when it comes later in scene
// order and its object was already active; one disabled or destroyed before its turn does
// not (see Listeners.h). A handler sees the room as it was at its event.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Value.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {

class NetView;

class NetCallbacks {
 public:
  virtual ~NetCallbacks() = default;
  /// Reached the lobby level: after connecting, and again after leaving a room.
  virtual void OnConnectedToMaster() {}
  virtual void OnJoinedLobby() {}
  /// Every listed room of the update, and those flagged removed since the last one.
  virtual void OnRoomListUpdate(const std::vector<RoomListEntry>& rooms) { (void)rooms; }
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(ErrorCode code, const std::string& message) {
    (void)code;
    (void)message;
  }
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(ErrorCode code, const std::string& message) {
    (void)code;
    (void)message;
  }
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const PlayerInfo& player) { (void)player; }
  /// The player is no longer in the room's list.
  virtual void OnPlayerLeftRoom(const PlayerRecord& player) { (void)player; }
  virtual void OnMasterClientSwitched(int32_t newMaster) { (void)newMaster; }
  /// `changed` holds only the keys of this update.
  virtual void OnPlayerPropertiesUpdate(int32_t actor, const PropertyTable& changed) {
    (void)actor;
    (void)changed;
  }
  virtual void OnRoomPropertiesUpdate(const PropertyTable& changed) { (void)changed; }
  virtual void OnDisconnected(DisconnectCause cause) { (void)cause; }
  /// On the owner's client: `requester` asks for a view whose option is Request. It
  /// changes hands only when the owner calls TransferOwnership.
  virtual void OnOwnershipRequest(NetView& view, int32_t requester) {
    (void)view;
    (void)requester;
  }
};

}  // namespace hollow::net
