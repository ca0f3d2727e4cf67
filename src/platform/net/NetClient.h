#pragma once
// The networking client of one World: connection, lobby, rooms, properties, network
// spawns, remote calls, serialization streams and scene following, on top of a
// RoomConnection. Events are handled between frames (at the start of each frame), one
// at a time with the room copy as it was at each; while a scene loads they wait, so
// buffered calls reach the objects of the new scene, and the room copy waits with them
// (offline, where operations complete at once, it takes the answers all the same).
//
// Offline mode swaps in a private in-process room service: the client counts as
// connected and room operations complete at once, callbacks included.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Listeners.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetView.h"
#include "platform/net/RoomConnection.h"

namespace hollow::net {

class NetClient : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Network;
  using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;

  explicit NetClient(World& world);
  ~NetClient() override;

  /// The client of `world`, made on first use.
  static NetClient& Of(World& world);
  /// The client of the current World; aborts outside any World.
  static NetClient& Current();

  // ---- settings
  /// Makes the transport for online connections (a server address, a test hub).
  void SetTransportFactory(TransportFactory factory) { factory_ = std::move(factory); }
  /// How the client reaches another service at "host:port" when a create or join is
  /// sent there; by default over ENet.
  void SetDialer(RoomConnection::Dialer dialer);
  /// The default dialer: "host:port" or "[v6 address]:port" over ENet; nullptr for an
  /// address of another form.
  static std::unique_ptr<ClientTransport> DialEnet(const std::string& address);
  std::string gameVersion = "1.0";
  int sendRate = 20;           ///< flushes per second
  int serializationRate = 15;  ///< serializations of owned views per second
  /// Scene following: the host's scene loads here too, also when joining late.
  bool automaticallySyncScene = false;

  // ---- connection
  /// Connects online; OnConnectedToMaster or OnDisconnected follows. False (logged)
  /// when already connected or no server is configured.
  bool ConnectUsingSettings();
  /// Ends the connection at once; OnDisconnected follows.
  void Disconnect();
  bool offlineMode() const { return offline_; }
  /// On: disconnects if needed and connects to a private service at once. Off: disconnects.
  void SetOfflineMode(bool on);

  bool JoinLobby();
  bool CreateRoom(std::string name, RoomOptions options);
  bool JoinRoom(std::string name, std::string password = {});
  /// Leaves the room; OnLeftRoom and OnConnectedToMaster follow. Spawned objects go locally.
  bool LeaveRoom();
  void SetNickname(std::string nickname);
  const std::string& nickname() const { return nickname_; }

  // ---- properties (merged on every client, this one included, when the answer arrives)
  bool SetLocalPlayerProperties(PropertyTable properties);
  bool SetPlayerProperties(int32_t actor, PropertyTable properties);
  bool SetRoomProperties(PropertyTable properties);
  /// Empties the local player's table on this client only.
  void ClearLocalPlayerProperties();

  // ---- state (copies valid until the next frame)
  ConnectionState state() const;
  /// The World this client belongs to.
  World& world() const { return world_; }
  bool isConnected() const;
  bool inLobby() const;
  bool inRoom() const;
  bool isMasterClient() const;
  int32_t localActor() const;
  int32_t masterActor() const;
  /// nullptr outside a room.
  const RoomInfo* room() const;
  /// In actor order; empty outside a room.
  const std::vector<PlayerInfo>& players() const;
  const PlayerInfo* player(int32_t actor) const;
  const PlayerInfo* localPlayer() const { return player(localActor()); }
  const PropertyTable& localPlayerProperties() const;
  const std::vector<RoomListEntry>& roomList() const;
  /// Round trip to the service in milliseconds; 0 before the first answer.
  int GetPing() const { return static_cast<int>(pingMs_ + 0.5); }

  // ---- objects
  /// Creates a template owned by this client on every client of the room (and for
  /// late joiners). nullptr (logged) outside a room or when the template is missing.
  Object* Instantiate(std::string_view templateName, Vec3 position, Quat rotation);
  /// The same, owned by the room; the host only.
  Object* InstantiateRoomObject(std::string_view templateName, Vec3 position, Quat rotation);
  /// Destroys a spawned object on every client, with its buffered calls. Its owner or
  /// the host only; other objects are destroyed locally. A network destroy takes no other
  /// network object below it (a carried item): those stay in the world where they are.
  void Destroy(Object* object);
  /// Drops the buffered calls of a view from the room.
  void RemoveRPCs(NetView* view);
  /// Loads a scene here; the host with scene following takes the room along.
  void LoadLevel(int sceneIndex);
  /// The host marks the room's match as running (only its players may join it then) or
  /// over; nothing elsewhere.
  void SetRoomStarted(bool started);
  /// The view with this id in the current scene or among the spawned objects.
  NetView* GetView(int32_t viewId) const;
  /// Puts everything queued on the wire now.
  void SendAllOutgoingCommands();
  /// Who sent the remote call now running; nullptr outside one.
  const Stamp* currentSender() const { return currentSender_; }

  RoomConnection* connection() { return conn_.get(); }

  // WorldSystem
  void EarlyUpdate() override;
  void LateFrame() override;
  void OnBehaviourEnabled(Behaviour& behaviour) override { listeners_.Enabled(behaviour); }
  void OnBehaviourDisabled(Behaviour& behaviour) override { listeners_.Disabled(behaviour); }

 private:
  friend class NetView;
  bool Ready(const char* what);
  void AfterOperation();
  void DispatchAll();
  void Dispatch(NetEvent& e);
  void Broadcast(const std::function<void(NetCallbacks&)>& call);
  void Register(NetView* view);
  void Unregister(NetView* view);
  Object* Spawn(std::string_view templateName, Vec3 position, Quat rotation, bool roomOwned,
                int32_t owner, const std::vector<int32_t>* ids, std::vector<int32_t>* outIds);
  void SendRpc(NetView& view, std::string_view method, RpcTarget target, ValueList args);
  void Invoke(NetView& view, std::string_view method, const ValueList& args, const Stamp& stamp);
  void OnOwnership(NetView& view, std::string_view method, const ValueList& args,
                   const Stamp& stamp);
  void DestroySpawned();
  void DestroyAlone(Object* object, const NetView& view);
  void Serialize();
  bool OpenConnection(std::unique_ptr<ClientTransport> transport);

  World& world_;
  Listeners<NetCallbacks> listeners_;
  TransportFactory factory_;
  RoomConnection::Dialer dialer_;
  std::unique_ptr<RoomConnection> conn_;
  bool offline_ = false;
  bool dispatching_ = false;
  std::string nickname_;
  std::unordered_map<int32_t, Ref<NetView>> views_;
  const Stamp* currentSender_ = nullptr;
  double sendTimer_ = 0;
  double serializeTimer_ = 0;
  double pingTimer_ = 0;
  double pingMs_ = 0;
};

}  // namespace hollow::net
