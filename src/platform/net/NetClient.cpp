/*
 * Links one world to one room connection: it starts and ends that connection, sends room
 * operations through it, and turns what comes back into objects, remote calls, streams and
 * callbacks. EarlyUpdate polls the connection and DispatchAll hands its events one by one to
 * Dispatch; LateFrame writes the streams of the local views and then flushes. The shared table
 * views_ maps view ids to live views, so that a received event can find its target. Offline mode
 * takes the same path over a private service, and AfterOperation handles the answers before the
 * operation returns. Events wait while a scene loads.
 */
#include "platform/net/NetClient.h"

#include <algorithm>

#include "platform/engine/SceneManager.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/LocalTransport.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetStream.h"

namespace hollow::net {
namespace {
// The getters return references, so the empty results need storage that outlives the call when
// there is no connection object.
const std::vector<PlayerInfo> kNoPlayers;
const std::vector<RoomListEntry> kNoRooms;
const PropertyTable kNoProperties;
// Seconds of unscaled time between pings; the first goes out a full interval after the timer
// starts to run.
constexpr double kPingInterval = 2.0;

}  // namespace

NetClient::NetClient(World& world) : world_(world), listeners_(world) {}

NetClient::~NetClient() = default;

// Creates the system the first time a world is asked for it, so callers need no setup step.
NetClient& NetClient::Of(World& world) {
  if (auto* c = world.system<NetClient>()) return *c;
  return world.AddSystem<NetClient>(world);
}

NetClient& NetClient::Current() {
  return Of(*detail::CurrentWorldOrDie());
}

// ---- connection

bool NetClient::OpenConnection(std::unique_ptr<ClientTransport> transport) {
  // The connection object is made once and kept across reconnects; afterwards only its transport
  // is swapped, which it refuses while connected.
  if (!conn_) {
    conn_ = std::make_unique<RoomConnection>(std::move(transport));
    conn_->SetDialer(dialer_ ? dialer_ : RoomConnection::Dialer(DialEnet));
  } else if (!conn_->SetTransport(std::move(transport))) {
    world_.log().Error("net: cannot change the connection while connected");
    return false;
  }
  if (!conn_->Connect(gameVersion, nickname_)) {
    world_.log().Error("net: connecting failed: " + conn_->lastError());
    return false;
  }
  // Sends the connect request now instead of leaving it for the next LateFrame.
  conn_->Flush();
  return true;
}

// Splits "host:port" at the last colon, so the colons inside a bracketed host stay with the host.
// For "[h]:80" the host is first "[h]", then "h" without its brackets, and the port is 80. Returns
// nullptr for a missing host or port, empty brackets, a non-digit, or a port outside 1 to 65535.
std::unique_ptr<ClientTransport> NetClient::DialEnet(const std::string& address) {
  size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return nullptr;
  std::string host = address.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return nullptr;
    host = host.substr(1, host.size() - 2);
  }
  uint32_t port = 0;
  for (char c : address.substr(colon + 1)) {
    // Testing the value before it grows keeps it from overflowing however many digits follow: at
    // most 65535 is multiplied, giving 655359 at worst. "70000" leaves the loop whole and is
    // turned away by the test below; "700000" fails here at its sixth digit.
    if (c < '0' || c > '9' || port > 65535) return nullptr;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return nullptr;
  return std::make_unique<EnetClientTransport>(host, static_cast<uint16_t>(port));
}

void NetClient::SetDialer(RoomConnection::Dialer dialer) {
  dialer_ = std::move(dialer);
  // An empty dialer puts the ENet one back.
  if (conn_) conn_->SetDialer(dialer_ ? dialer_ : RoomConnection::Dialer(DialEnet));
}

bool NetClient::ConnectUsingSettings() {
  // Connecting is tested on its own, so that a second call during the handshake does not try to
  // replace the transport in use.
  if (isConnected() || state() == ConnectionState::Connecting) {
    world_.log().Warning("net: already connected");
    return false;
  }
  if (offline_) {
    world_.log().Warning("net: offline mode is on; switch it off to connect");
    return false;
  }
  if (!factory_) {
    world_.log().Error("net: no server is configured");
    return false;
  }
  return OpenConnection(factory_());
}

void NetClient::Disconnect() {
  if (!conn_) return;
  // The spawned objects belong to the room, so they are let go while the connection can still say
  // that it is in one.
  if (conn_->inRoom()) DestroySpawned();
  conn_->Disconnect();
  // Clearing the flag lets ConnectUsingSettings work after an offline session that was ended this
  // way.
  offline_ = false;
}

void NetClient::SetOfflineMode(bool on) {
  if (on == offline_) return;
  // Any earlier connection, a half-open one included, has to end first, since OpenConnection
  // cannot swap the transport while connected.
  if (conn_ && conn_->state() != ConnectionState::Disconnected) {
    if (conn_->inRoom()) DestroySpawned();
    conn_->Disconnect();
  }
  // Set before opening, because AfterOperation does nothing unless the flag is on; a failed
  // opening takes it back.
  offline_ = on;
  if (!on) return;
  if (!OpenConnection(std::make_unique<LocalTransport>())) {
    offline_ = false;
    return;
  }
  AfterOperation();
}

// Tests only that a connection object exists, which is also true after a disconnect. Whether its
// state allows the operation is left to the call on conn_ that follows.
bool NetClient::Ready(const char* what) {
  if (conn_) return true;
  world_.log().Warning(std::string("net: ") + what + " while not connected");
  return false;
}

// Offline, the private service answers during the send: take the answers in now so
// that the operation (and its callbacks) completes at once. While a scene loads the
// callbacks wait, but the room copy takes the answers all the same.
void NetClient::AfterOperation() {
  // Online this returns at once and the answers come through a later EarlyUpdate. When a callback
  // starts an operation, the guard in DispatchAll leaves the new events to the loop already
  // running, so callbacks do not nest.
  if (!offline_ || !conn_) return;
  conn_->Flush();
  conn_->Poll(0);
  if (world_.scenes().loading()) conn_->ApplyReceived();
  DispatchAll();
}

bool NetClient::JoinLobby() {
  if (!Ready("JoinLobby") || !conn_->JoinLobby()) return false;
  AfterOperation();
  return true;
}

bool NetClient::CreateRoom(std::string name, RoomOptions options) {
  if (!Ready("CreateRoom")) return false;
  if (!conn_->CreateRoom(std::move(name), std::move(options))) {
    world_.log().Warning("net: CreateRoom refused: " + conn_->lastError());
    return false;
  }
  AfterOperation();
  return true;
}

bool NetClient::JoinRoom(std::string name, std::string password) {
  if (!Ready("JoinRoom")) return false;
  if (!conn_->JoinRoom(std::move(name), std::move(password))) {
    world_.log().Warning("net: JoinRoom refused: " + conn_->lastError());
    return false;
  }
  AfterOperation();
  return true;
}

bool NetClient::LeaveRoom() {
  if (!Ready("LeaveRoom") || !conn_->inRoom()) return false;
  // Runs before the request, while the room is still the current one; the LeftRoomEvent handler
  // clears again whatever was spawned in between.
  DestroySpawned();
  if (!conn_->LeaveRoom()) return false;
  AfterOperation();
  return true;
}

void NetClient::SetNickname(std::string nickname) {
  // Kept here as well, because OpenConnection passes it to Connect and it may be set before there
  // is any connection object.
  nickname_ = nickname;
  if (conn_) conn_->SetNickname(std::move(nickname));
}

bool NetClient::SetLocalPlayerProperties(PropertyTable properties) {
  return SetPlayerProperties(kSelfTarget, std::move(properties));
}

bool NetClient::SetPlayerProperties(int32_t actor, PropertyTable properties) {
  // The local transport only gives the connection object something to hold; OpenConnection
  // exchanges it through SetTransport.
  if (!conn_) {
    // Kept for the next room, as a connection would keep them.
    conn_ = std::make_unique<RoomConnection>(std::make_unique<LocalTransport>());
  }
  if (!conn_->SetPlayerProperties(actor, std::move(properties))) {
    world_.log().Warning("net: player properties refused: " + conn_->lastError());
    return false;
  }
  AfterOperation();
  return true;
}

bool NetClient::SetRoomProperties(PropertyTable properties) {
  if (!Ready("SetRoomProperties")) return false;
  if (!conn_->SetRoomProperties(std::move(properties))) {
    world_.log().Warning("net: room properties refused: " + conn_->lastError());
    return false;
  }
  AfterOperation();
  return true;
}

void NetClient::ClearLocalPlayerProperties() {
  if (conn_) conn_->ClearLocalProperties();
}

// ---- state

ConnectionState NetClient::state() const {
  return conn_ ? conn_->state() : ConnectionState::Disconnected;
}
bool NetClient::isConnected() const {
  return conn_ && conn_->connected();
}
bool NetClient::inLobby() const {
  return conn_ && conn_->inLobby();
}
bool NetClient::inRoom() const {
  return conn_ && conn_->inRoom();
}
bool NetClient::isMasterClient() const {
  return conn_ && conn_->isMaster();
}
int32_t NetClient::localActor() const {
  return conn_ ? conn_->localActor() : 0;
}
int32_t NetClient::masterActor() const {
  return conn_ ? conn_->masterActor() : 0;
}
const RoomInfo* NetClient::room() const {
  return conn_ ? conn_->room() : nullptr;
}
const std::vector<PlayerInfo>& NetClient::players() const {
  return conn_ ? conn_->players() : kNoPlayers;
}
const PlayerInfo* NetClient::player(int32_t actor) const {
  return conn_ ? conn_->player(actor) : nullptr;
}
const PropertyTable& NetClient::localPlayerProperties() const {
  return conn_ ? conn_->localProperties() : kNoProperties;
}
const std::vector<RoomListEntry>& NetClient::roomList() const {
  return conn_ ? conn_->roomList() : kNoRooms;
}

// ---- views and objects

void NetClient::Register(NetView* view) {
  if (view->viewId <= 0) return;  // a view that never got an id takes no part
  auto it = views_.find(view->viewId);
  // The first live view keeps a contested id. An entry whose view is gone is overwritten, and
  // registering the same view again changes nothing. The refused view stays unregistered, so its
  // own Unregister returns early and cannot remove the holder's entry.
  if (it != views_.end() && it->second && it->second.get() != view) {
    world_.log().Error("net: " + view->describe() + " has view id " + std::to_string(view->viewId) +
                       ", already used by " + it->second->describe());
    return;
  }
  views_[view->viewId] = Ref<NetView>(view);
  view->registered_ = true;
}

void NetClient::Unregister(NetView* view) {
  if (!view->registered_) return;
  auto it = views_.find(view->viewId);
  // The entry is erased only if it still points to this view, since the slot may have passed to
  // another one.
  if (it != views_.end() && it->second.get() == view) views_.erase(it);
  view->registered_ = false;
}

NetView* NetClient::GetView(int32_t viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

// Builds the object for both directions. Instantiate passes no ids, so each view gets a new one,
// and outIds collects them for the message; a SpawnedEvent passes the ids the sender chose. Ids
// are matched to views by position, so both clients must list a template's views in the same
// order. Returns nullptr when the object could not be created or the ids do not fit.
Object* NetClient::Spawn(std::string_view templateName, Vec3 position, Quat rotation,
                         bool roomOwned, int32_t owner, const std::vector<int32_t>* ids,
                         std::vector<int32_t>* outIds) {
  bool idsFit = true;
  Object* o = world_.Instantiate(templateName, position, rotation, nullptr, [&](Object* root) {
    auto views = root->GetComponentsInChildren<NetView>(true);
    // With three ids for a template of two views nothing is assigned. The callback can only note
    // this; the object is destroyed once world_.Instantiate has returned it.
    if (ids && ids->size() != views.size()) {
      idsFit = false;
      return;
    }
    for (size_t i = 0; i < views.size(); ++i) {
      NetView* v = views[i];
      v->viewId = ids ? (*ids)[i] : conn_->AllocateViewId(roomOwned);
      // Owner 0 marks a room object; the SpawnedEvent handler reads the same convention back from
      // e.owner.
      v->owner_ = roomOwned ? 0 : owner;
      v->spawned_ = true;
      v->template_ = std::string(templateName);
      if (outIds) outIds->push_back(v->viewId);
    }
  });
  if (o && !idsFit) {
    world_.log().Error("net: spawn of \"" + std::string(templateName) +
                       "\" does not match its template's views; dropped");
    world_.Destroy(o);
    return nullptr;
  }
  return o;
}

Object* NetClient::Instantiate(std::string_view templateName, Vec3 position, Quat rotation) {
  if (!inRoom()) {
    world_.log().Error("net: Instantiate(\"" + std::string(templateName) + "\") needs a room");
    return nullptr;
  }
  std::vector<int32_t> ids;
  Object* o = Spawn(templateName, position, rotation, false, localActor(), nullptr, &ids);
  if (!o) return nullptr;
  // An id of 0 means none was free. One is enough to keep the whole object local: with ids 12 and
  // 0 nothing is sent, as the other clients could not address the second view.
  if (ids.empty() || std::count(ids.begin(), ids.end(), 0)) {
    world_.log().Error("net: \"" + std::string(templateName) +
                       "\" has no NetView or no free view id; it stays local");
    return o;
  }
  conn_->Spawn(std::string(templateName), position, rotation, ids, false);
  AfterOperation();
  return o;
}

Object* NetClient::InstantiateRoomObject(std::string_view templateName, Vec3 position,
                                         Quat rotation) {
  if (!inRoom() || !isMasterClient()) {
    world_.log().Error("net: InstantiateRoomObject(\"" + std::string(templateName) +
                       "\") is for the host in a room");
    return nullptr;
  }
  std::vector<int32_t> ids;
  Object* o = Spawn(templateName, position, rotation, true, 0, nullptr, &ids);
  if (!o) return nullptr;
  if (ids.empty() || std::count(ids.begin(), ids.end(), 0)) {
    world_.log().Error("net: \"" + std::string(templateName) +
                       "\" has no NetView or no free view id; it stays local");
    return o;
  }
  conn_->Spawn(std::string(templateName), position, rotation, ids, true);
  AfterOperation();
  return o;
}

void NetClient::Destroy(Object* object) {
  if (!object) return;
  NetView* view = object->GetComponent<NetView>();
  // Only an object that carries a spawned view itself, in a room, is destroyed for everyone; any
  // other is removed from this world alone.
  if (view && view->spawned() && inRoom()) {
    if (!view->isMine() && !isMasterClient()) {
      world_.log().Warning("net: " + object->name() +
                           " belongs to another player; only its owner or the host may "
                           "destroy it");
      return;
    }
    conn_->Destroy(view->viewId);
    AfterOperation();
    DestroyAlone(object, *view);
    return;
  }
  world_.Destroy(object);
}

// The views of one spawn share its template; any other view below `object` is a network
// object of its own, with its own life in the room, and is let go at its current pose.
void NetClient::DestroyAlone(Object* object, const NetView& view) {
  Transform* top = object->transform();
  for (NetView* other : object->GetComponentsInChildren<NetView>(true)) {
    Transform* t = other->object()->transform();
    bool sameSpawn = view.spawned_ && other->spawned_ && other->template_ == view.template_;
    // The parentage is tested again in each round because an earlier one may have moved this view
    // away. With A above B above C, all of separate spawns, destroying A detaches B first; C went
    // along with it and must stay below B.
    if (t == top || sameSpawn || !t->IsChildOf(top)) continue;
    t->SetParent(nullptr, true);
  }
  world_.Destroy(object);
}

void NetClient::RemoveRPCs(NetView* view) {
  if (!view || !inRoom()) return;
  conn_->RemoveRpcs(view->viewId);
  AfterOperation();
}

void NetClient::LoadLevel(int sceneIndex) {
  // Only the host's choice is announced; anyone else, or a host with syncing off, loads the scene
  // for itself.
  if (inRoom() && isMasterClient() && automaticallySyncScene) {
    conn_->SetScene(sceneIndex);
    AfterOperation();
  }
  world_.scenes().LoadScene(sceneIndex);
}

void NetClient::SetRoomStarted(bool started) {
  if (!inRoom() || !isMasterClient()) return;
  conn_->SetStarted(started);
  AfterOperation();
}

// Destroys the whole tree around each spawned view, starting at its root. It works from views_, so
// a spawned object whose views never registered is not found.
void NetClient::DestroySpawned() {
  for (auto& [id, ref] : views_)
    if (NetView* v = ref.get(); v && v->spawned())
      world_.Destroy(v->object()->transform()->root()->object());
}

void NetClient::SendAllOutgoingCommands() {
  if (conn_) conn_->Flush();
  // Restarting the timer puts the next automatic flush a full interval after a manual one.
  sendTimer_ = 0;
}

// ---- remote calls

void NetClient::SendRpc(NetView& view, std::string_view method, RpcTarget target, ValueList args) {
  if (!inRoom()) {
    world_.log().Error("net: RPC \"" + std::string(method) + "\" on " + view.describe() +
                       " needs a room; not sent");
    return;
  }
  if (view.viewId <= 0) {
    world_.log().Error("net: RPC \"" + std::string(method) + "\" on " + view.describe() +
                       ", which has no view id; not sent");
    return;
  }
  Stamp self{localActor(), isMasterClient()};
  Ref<NetView> keep(&view);
  // The local call runs at once whatever the target, under the same sender check the receivers
  // make. It has to come before Rpc, which moves the arguments away.
  Invoke(view, method, args, self);
  if (!conn_->Rpc(keep ? keep->viewId : view.viewId, std::string(method), std::move(args), target))
    world_.log().Warning("net: RPC \"" + std::string(method) + "\" refused: " + conn_->lastError());
  AfterOperation();
}

void NetClient::Invoke(NetView& view, std::string_view method, const ValueList& args,
                       const Stamp& stamp) {
  // The double underscore is reserved for ownership messages; they travel as ordinary RPCs but
  // never reach a component.
  if (method.starts_with("__")) {
    OnOwnership(view, method, args, stamp);
    return;
  }
  Object* object = view.object();
  // A called method may send an RPC of its own, which enters Invoke again. Restoring the previous
  // stamp gives the outer call its sender back, and clears the pointer after the outermost one,
  // before the stamp it points to goes out of scope.
  const Stamp* previous = currentSender_;
  currentSender_ = &stamp;
  bool received = false;
  // Copy: a call may add or remove components.
  std::vector<Ref<Component>> targets;
  for (const auto& c : object->components()) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.get();
    // An earlier target may have removed this component.
    if (!c) continue;
    const OperationInfo* op = c->Type().FindOperation(method);
    if (!op || !op->remote) continue;
    // Set before the sender check, so that a refused call is not also reported as having no
    // receiver.
    received = true;
    bool allowed = true;
    // The stamp tells whether the sender was host at the time of the call. If actor 2 sends as
    // host and actor 3 takes over before this runs, the call still counts.
    if (op->sender == RpcSender::Master) allowed = stamp.wasMaster;
    if (op->sender == RpcSender::Owner)
      allowed = view.isRoomView() ? stamp.wasMaster : stamp.actor == view.ownerActor();
    if (!allowed) {
      world_.log().Warning("net: RPC \"" + std::string(method) + "\" on " + object->name() +
                           " from actor " + std::to_string(stamp.actor) + " dropped: only " +
                           (op->sender == RpcSender::Master ? "the host" : "the owner") +
                           " may send it");
      continue;
    }
    std::string error;
    if (!op->invoke(*c, args, &error))
      world_.log().Warning("net: RPC \"" + std::string(method) + "\" on " + c->describe() +
                           " skipped: " + error);
  }
  currentSender_ = previous;
  if (!received)
    world_.log().Warning("net: RPC \"" + std::string(method) + "\" has no receiver on " +
                         object->name() + "; skipped");
}

void NetClient::OnOwnership(NetView& view, std::string_view method, const ValueList& args,
                            const Stamp& stamp) {
  // Ownership messages carry exactly one integer, the actor concerned; any other shape is ignored
  // without a log entry.
  const int32_t* actor = args.size() == 1 ? args[0].asInt() : nullptr;
  if (!actor) return;
  if (method == "__TakeOwnership") {
    // An actor can take a view only for itself, and only if the view allows takeover.
    if (view.ownershipTransfer == OwnershipOption::Takeover && stamp.actor == *actor)
      view.owner_ = *actor;
  } else if (method == "__RequestOwnership") {
    // Each client receives the request, but only the owner's raises the callback. The comparison
    // with the local actor leaves out the requester's own local call from SendRpc.
    if (view.ownershipTransfer == OwnershipOption::Request && view.isMine() &&
        stamp.actor == *actor && *actor != localActor()) {
      // A callback may destroy the view, so it is tested again before each listener.
      Ref<NetView> ref(&view);
      int32_t requester = *actor;
      Broadcast([&](NetCallbacks& c) {
        if (ref) c.OnOwnershipRequest(*ref, requester);
      });
    }
  } else if (method == "__TransferOwnership") {
    // The sender is compared with the owner as known now. If actor 2 hands its view to 3 and then
    // tries to hand it to 4, the second message is ignored, because the owner is already 3.
    bool fromOwner = view.isRoomView() ? stamp.wasMaster : stamp.actor == view.ownerActor();
    if (fromOwner) view.owner_ = *actor;
  }
}

// ---- events

void NetClient::Broadcast(const std::function<void(NetCallbacks&)>& call) {
  listeners_.Call(call);
}

void NetClient::DispatchAll() {
  // A callback can lead back here through AfterOperation; the loop already running picks up the
  // new events, in order.
  if (dispatching_ || !conn_) return;
  dispatching_ = true;
  NetEvent e;
  // While a scene loads, events wait for its objects.
  while (!world_.scenes().loading() && conn_->NextEvent(e)) Dispatch(e);
  dispatching_ = false;
}

void NetClient::Dispatch(NetEvent& event) {
  Log& log = world_.log();
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ConnectedEvent>) {
          Broadcast([](NetCallbacks& c) { c.OnConnectedToMaster(); });
        } else if constexpr (std::is_same_v<E, ConnectionFailedEvent> ||
                             std::is_same_v<E, DisconnectedEvent>) {
          // Spawned objects are let go before the callbacks, so handlers meet a world whose
          // network objects are already on their way out.
          DestroySpawned();
          if (!e.message.empty()) log.Info("net: " + e.message);
          Broadcast([&](NetCallbacks& c) { c.OnDisconnected(e.cause); });
        } else if constexpr (std::is_same_v<E, JoinedLobbyEvent>) {
          Broadcast([](NetCallbacks& c) { c.OnJoinedLobby(); });
        } else if constexpr (std::is_same_v<E, RoomListEvent>) {
          Broadcast([&](NetCallbacks& c) { c.OnRoomListUpdate(e.rooms); });
        } else if constexpr (std::is_same_v<E, CreatedEvent>) {
          Broadcast([](NetCallbacks& c) { c.OnCreatedRoom(); });
        } else if constexpr (std::is_same_v<E, CreateFailedEvent>) {
          Broadcast([&](NetCallbacks& c) { c.OnCreateRoomFailed(e.code, e.message); });
        } else if constexpr (std::is_same_v<E, JoinedEvent>) {
          // The load is requested before OnJoinedRoom is raised, and skipped when the room's scene
          // is already active. Later events, such as the spawns of the room, then wait until the
          // scene is there.
          const RoomInfo* r = conn_->room();
          if (automaticallySyncScene && r && r->scene != kNoScene &&
              r->scene != world_.scenes().activeSceneIndex())
            world_.scenes().LoadScene(r->scene);
          Broadcast([](NetCallbacks& c) { c.OnJoinedRoom(); });
        } else if constexpr (std::is_same_v<E, JoinFailedEvent>) {
          Broadcast([&](NetCallbacks& c) { c.OnJoinRoomFailed(e.code, e.message); });
        } else if constexpr (std::is_same_v<E, LeftRoomEvent>) {
          DestroySpawned();
          Broadcast([](NetCallbacks& c) { c.OnLeftRoom(); });
        } else if constexpr (std::is_same_v<E, PlayerEnteredEvent>) {
          if (const PlayerInfo* p = conn_->player(e.actor)) {
            // Copied because a handler may start an operation that changes the player list the
            // pointer leads into.
            PlayerInfo copy = *p;
            Broadcast([&](NetCallbacks& c) { c.OnPlayerEnteredRoom(copy); });
          }
        } else if constexpr (std::is_same_v<E, PlayerLeftEvent>) {
          Broadcast([&](NetCallbacks& c) { c.OnPlayerLeftRoom(e.player); });
        } else if constexpr (std::is_same_v<E, MasterSwitchedEvent>) {
          Broadcast([&](NetCallbacks& c) { c.OnMasterClientSwitched(e.actor); });
        } else if constexpr (std::is_same_v<E, PlayerPropertiesChangedEvent>) {
          Broadcast([&](NetCallbacks& c) { c.OnPlayerPropertiesUpdate(e.actor, e.changed); });
        } else if constexpr (std::is_same_v<E, RoomPropertiesChangedEvent>) {
          Broadcast([&](NetCallbacks& c) { c.OnRoomPropertiesUpdate(e.changed); });
        } else if constexpr (std::is_same_v<E, RpcReceivedEvent>) {
          NetView* view = GetView(e.viewId);
          if (!view) {
            log.Warning("net: RPC \"" + e.method + "\" for view " + std::to_string(e.viewId) +
                        ", which does not exist here; skipped");
            return;
          }
          Invoke(*view, e.method, e.args, e.stamp);
        } else if constexpr (std::is_same_v<E, SpawnedEvent>) {
          if (!Spawn(e.templateName, e.position, e.rotation, e.owner == 0, e.owner, &e.viewIds,
                     nullptr))
            log.Error("net: could not create \"" + e.templateName + "\" for actor " +
                      std::to_string(e.owner));
        } else if constexpr (std::is_same_v<E, DestroyedEvent>) {
          if (NetView* view = GetView(e.viewId))
            DestroyAlone(view->object()->transform()->root()->object(), *view);
        } else if constexpr (std::is_same_v<E, SceneChangedEvent>) {
          // The stamp must show that the host of that moment sent it; other scene changes are not
          // followed.
          if (automaticallySyncScene && e.stamp.wasMaster) world_.scenes().LoadScene(e.scene);
        } else if constexpr (std::is_same_v<E, SerializationEvent>) {
          NetView* view = GetView(e.viewId);
          if (!view) return;
          // A room view has no owning actor, so the current host is the one expected to stream it.
          int32_t expected = view->isRoomView() ? masterActor() : view->ownerActor();
          if (e.senderActor != expected) return;  // only the owner's stream counts
          // A stream built from values is read, while an empty one, as in Serialize, is written;
          // components use one method for both. All observed components share the one value list,
          // so each must read as many values as it wrote, in the same order.
          NetStream stream(e.values);
          for (auto& ref : view->observed)
            if (auto* o = dynamic_cast<NetObserved*>(ref.get())) o->OnSerializeView(stream);
        } else if constexpr (std::is_same_v<E, PingResultEvent>) {
          pingMs_ = e.roundTripMs;
        } else if constexpr (std::is_same_v<E, RefusedEvent>) {
          log.Warning(std::string("net: ") + KindName(e.op) + " refused: " + ErrorCodeName(e.code) +
                      (e.message.empty() ? "" : " (" + e.message + ")"));
        }
      },
      event);
}

void NetClient::Serialize() {
  if (!inRoom()) return;
  // Works on a copy, since a component may spawn or destroy views while it writes. Sorting by id
  // gives a fixed sending order.
  std::vector<Ref<NetView>> views;
  for (auto& [id, ref] : views_)
    if (ref) views.push_back(ref);
  std::sort(views.begin(), views.end(),
            [](const Ref<NetView>& a, const Ref<NetView>& b) { return a->viewId < b->viewId; });
  for (auto& ref : views) {
    NetView* v = ref.get();
    // Tested again here because an earlier view's components may have destroyed this one. Views of
    // other owners and inactive objects send nothing.
    if (!v || v->observed.empty() || !v->isMine() || !v->object()->activeInHierarchy()) continue;
    NetStream stream;
    for (auto& c : v->observed)
      if (auto* o = dynamic_cast<NetObserved*>(c.get())) o->OnSerializeView(stream);
    if (!stream.values().empty()) conn_->Serialize(v->viewId, stream.values());
  }
}

void NetClient::EarlyUpdate() {
  if (!conn_) return;
  // Everything received is taken in before any callback runs, and both happen ahead of the frame's
  // other work in this method.
  conn_->Poll(0);
  DispatchAll();
  // Asked after the dispatch, since a callback may have ended the connection. Unscaled time keeps
  // the pings going when game time is slowed or stopped.
  if (conn_ && conn_->connected()) {
    pingTimer_ += world_.time().unscaledDeltaTime;
    if (pingTimer_ >= kPingInterval) {
      // Set to zero rather than reduced by the interval, so a frame of five seconds brings one
      // ping and not two.
      pingTimer_ = 0;
      conn_->Ping();
    }
  }
}

void NetClient::LateFrame() {
  if (!conn_) return;
  double dt = world_.time().unscaledDeltaTime;
  // Streams are written before the flush below, so they can leave in the same frame. A rate of
  // zero or less turns them off.
  if (serializationRate > 0) {
    serializeTimer_ += dt;
    // The rate is an upper limit, because the timer is checked once a frame and restarts from
    // zero. At a rate of 10 with frames of 16 ms, the seventh frame reaches 0.112 s and sends,
    // which makes about 9 a second.
    if (serializeTimer_ >= 1.0 / serializationRate) {
      serializeTimer_ = 0;
      Serialize();
    }
  }
  sendTimer_ += dt;
  // A send rate of zero or less flushes every frame, the opposite of what it means for the
  // streams, and offline play never holds anything back.
  if (offline_ || sendRate <= 0 || sendTimer_ >= 1.0 / sendRate) SendAllOutgoingCommands();
}

}  // namespace hollow::net
