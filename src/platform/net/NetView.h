#pragma once
// The network identity of an object: its view id, its owner and whether this client
// owns it. Remote calls sent on a view run at the operation of that name on the
// components of the same object, on every chosen client.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/net/Protocol.h"

namespace hollow::net {

class NetClient;

/// Who may take a view over.
enum class OwnershipOption : uint8_t {
  Fixed,     ///< never changes owner
  Takeover,  ///< anybody may take it
  Request,   ///< asking tells the owner (OnOwnershipRequest); it hands over if it will
};

class NetView : public Behaviour {
  HOLLOW_COMPONENT(NetView, Behaviour)

 public:
  /// Scene objects carry theirs in the scene file (1..499); spawned objects get
  /// theirs from the spawn.
  int32_t viewId = 0;
  OwnershipOption ownershipTransfer = OwnershipOption::Fixed;
  /// Components whose state this view sends at the serialization rate (NetObserved).
  std::vector<Ref<Component>> observed;

  /// The owning actor; 0 for scene and room objects, which the host owns.
  int32_t ownerActor() const { return owner_; }
  /// This client owns it (the host owns scene and room objects).
  bool isMine() const;
  bool isRoomView() const { return owner_ == 0; }
  /// Created by a network spawn (not part of a scene).
  bool spawned() const { return spawned_; }
  /// The template it was spawned from; empty for scene objects.
  const std::string& templateName() const { return template_; }

  /// Sends a remote call. The sender runs it at once, inside this call; others when
  /// it arrives (and late joiners too, for AllBuffered). Logged and skipped outside a room.
  template <class... A>
  void RPC(std::string_view method, RpcTarget target, A&&... args) {
    RPCWith(method, target, ValueList{Value(std::forward<A>(args))...});
  }
  void RPCWith(std::string_view method, RpcTarget target, ValueList args);

  /// Takes the view over (Takeover) or asks its owner for it (Request: the owner's
  /// OnOwnershipRequest decides); ignored when Fixed.
  void RequestOwnership();
  /// Hands the view to `actor`; only its owner (or the host, for room objects) may.
  void TransferOwnership(int32_t actor);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class NetClient;
  NetClient& client() const;
  int32_t owner_ = 0;
  bool spawned_ = false;
  bool registered_ = false;
  std::string template_;
};

}  // namespace hollow::net
