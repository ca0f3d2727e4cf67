/*
 * Runs the client's connection as a state machine fed from two sides. An operation checks the
 * state and encodes its message into outgoing_, which Flush sends. Poll turns transport events
 * into stamped arrivals in inbox_; NextEvent or ApplyReceived takes them out and passes them
 * through Apply to an On overload, which updates state_ and the local copies and queues an event.
 * A create or join that the service sends elsewhere runs over a second transport beside the first,
 * until its welcome puts it in the first one's place. Generation numbers tell the two transports'
 * arrivals apart in the shared inbox.
 */
#include "platform/net/RoomConnection.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace hollow::net {

const char* StateName(ConnectionState state) {
  switch (state) {
    case ConnectionState::Disconnected:
      return "disconnected";
    case ConnectionState::Connecting:
      return "connecting";
    case ConnectionState::ConnectedToMaster:
      return "connected";
    case ConnectionState::InLobby:
      return "in lobby";
    case ConnectionState::Joining:
      return "joining";
    case ConnectionState::InRoom:
      return "in room";
  }
  // Reached only by a value outside the enumerators, since each named state returns above.
  return "?";
}

RoomConnection::RoomConnection(std::unique_ptr<ClientTransport> transport)
    : transport_(std::move(transport)) {}

RoomConnection::~RoomConnection() {
  // What was queued still goes out before the close. No event is queued, as nobody could read it
  // any more.
  if (transport_ && state_ != ConnectionState::Disconnected) {
    Flush();
    transport_->Close();
  }
}

bool RoomConnection::SetTransport(std::unique_ptr<ClientTransport> transport) {
  if (state_ != ConnectionState::Disconnected) return Refuse("still connected");
  transport_ = std::move(transport);
  // A number no earlier transport had, so that Apply can tell this transport's arrivals from those
  // of the one it replaces. events_ is left alone: a DisconnectedEvent from before the swap can
  // still be read.
  generation_ = nextGeneration_++;
  inbox_.clear();
  return true;
}

// Returns false in every case, so a caller can record the reason and fail in one statement. A
// later success does not clear lastError_, so the text means something only right after a call
// that returned false.
bool RoomConnection::Refuse(std::string why) {
  lastError_ = std::move(why);
  return false;
}

// Encodes at the call, not at Flush, so a message that cannot travel is refused to the caller who
// made it and nothing is queued. The channel follows from the message type's kKind.
template <class M>
bool RoomConnection::Queue(const M& message) {
  Outgoing o{ChannelFor(M::kKind), {}};
  std::string error;
  if (!Encode(message, o.bytes, error)) return Refuse(std::move(error));
  outgoing_.push_back(std::move(o));
  return true;
}

// ---- Connection ------------------------------------------------------------------------

bool RoomConnection::Connect(std::string gameVersion, std::string nickname) {
  if (state_ != ConnectionState::Disconnected) return Refuse("already connected or connecting");
  if (!transport_) return Refuse("no transport");
  // The hello that carries both strings is encoded later, in OnTransportEvent, which has no caller
  // to return an error to.
  if (!IsValidUtf8(gameVersion) || !IsValidUtf8(nickname))
    return Refuse("game version and nickname must be UTF-8");
  outgoing_.clear();
  inbox_.clear();
  // When the transport does not start, state_ is still Disconnected and the stored version and
  // nickname are untouched, so Connect may be called again.
  if (!transport_->Open()) return Refuse("the transport could not start connecting");
  gameVersion_ = std::move(gameVersion);
  nickname_ = std::move(nickname);
  state_ = ConnectionState::Connecting;
  return true;
}

void RoomConnection::Disconnect() {
  if (state_ == ConnectionState::Disconnected) return;
  // The order matters: Flush needs the open transport, and End throws away whatever is left in
  // outgoing_.
  Flush();
  transport_->Close();
  End(DisconnectCause::ClientRequest, "disconnected by the client");
}

// The event is chosen from the state the connection is in on entry, so that comes before state_ is
// reset. When already disconnected no event is queued, so a late loss report after a close adds no
// second one. Events queued earlier stay readable, and localProperties_ and nickname_ are kept for
// the next connection.
void RoomConnection::End(DisconnectCause cause, std::string message) {
  if (state_ == ConnectionState::Connecting)
    events_.emplace_back(ConnectionFailedEvent{cause, std::move(message)});
  else if (state_ != ConnectionState::Disconnected)
    events_.emplace_back(DisconnectedEvent{cause, std::move(message)});
  DropMove();
  request_.reset();
  state_ = ConnectionState::Disconnected;
  outgoing_.clear();
  inbox_.clear();  // what the old connection still had to say
  roomList_.clear();
  ResetRoom();
}

// Clears what belongs to one room, the view id counters included. localProperties_ is left out on
// purpose of the next join, which sends it along.
void RoomConnection::ResetRoom() {
  room_ = RoomInfo{};
  players_.clear();
  localActor_ = 0;
  masterActor_ = 0;
  spawned_.clear();
  viewToSpawn_.clear();
  nextPlayerView_ = 1;
  nextRoomView_ = kFirstRoomObjectViewId;
}

bool RoomConnection::JoinLobby() {
  // Already being there counts as success, but nothing is sent and no event follows. Otherwise
  // state_ changes only when the service's JoinedLobby is applied.
  if (state_ == ConnectionState::InLobby) return true;
  if (state_ != ConnectionState::ConnectedToMaster) return Refuse("not at the lobby level");
  return Queue(msg::JoinLobby{});
}

// ---- Rooms -----------------------------------------------------------------------------

bool RoomConnection::CreateRoom(std::string name, RoomOptions options) {
  if (state_ != ConnectionState::ConnectedToMaster && state_ != ConnectionState::InLobby)
    return Refuse(std::string("cannot create a room while ") + StateName(state_));
  msg::CreateRoom create{std::move(name), std::move(options), localProperties_};
  if (!Queue(create)) return false;
  // Queue only read the message, so the same one can be kept here for OnMoveTransportEvent to send
  // again.
  request_ = Request{MessageKind::CreateRoom, std::move(create), {}, false};
  // Must be read before state_ changes: a failed request puts the client back in this state, the
  // lobby level or the lobby.
  stateBeforeJoin_ = state_;
  state_ = ConnectionState::Joining;
  return true;
}

bool RoomConnection::JoinRoom(std::string name, std::string password) {
  if (state_ != ConnectionState::ConnectedToMaster && state_ != ConnectionState::InLobby)
    return Refuse(std::string("cannot join a room while ") + StateName(state_));
  msg::JoinRoom join{std::move(name), std::move(password), localProperties_};
  if (!Queue(join)) return false;
  // The create part stays empty; op decides which of the two messages room() and the repeat after
  // a move look at.
  request_ = Request{MessageKind::JoinRoom, {}, std::move(join), false};
  stateBeforeJoin_ = state_;
  state_ = ConnectionState::Joining;
  return true;
}

bool RoomConnection::LeaveRoom() {
  if (state_ != ConnectionState::InRoom && state_ != ConnectionState::Joining)
    return Refuse("not in a room");
  if (moving()) {
    // The service here never took the request: the move is dropped, and the leave is
    // answered here as the other service would have.
    DropMove();
    request_.reset();
    state_ = ConnectionState::ConnectedToMaster;
    // The same two events, in the same order, that On(msg::Left) queues when the service answers a
    // leave at the lobby level.
    events_.emplace_back(LeftRoomEvent{});
    events_.emplace_back(ConnectedEvent{});
    return true;
  }
  if (!Queue(msg::LeaveRoom{})) return false;
  request_.reset();
  // The state changes now, ahead of the service's answer. Room messages still in the inbox then
  // fail the inRoom() or Joining check in their On overloads and are dropped. A client that joined
  // from the lobby ends up at the lobby level, not back in the lobby.
  ResetRoom();
  state_ = ConnectionState::ConnectedToMaster;
  return true;
}

void RoomConnection::SetNickname(std::string nickname) {
  // Text that is not UTF-8 is ignored without a word: the old nickname stays and lastError_ is not
  // set.
  if (!IsValidUtf8(nickname)) return;
  nickname_ = std::move(nickname);
  if (connected()) Queue(msg::SetNickname{nickname_});
}

// ---- Properties ------------------------------------------------------------------------

void RoomConnection::Merge(PropertyTable& table, const PropertyTable& changed) {
  // Merging {b: none, c: 3} into {a: 1, b: 2} gives {a: 1, c: 3}. A none value for a key the table
  // lacks changes nothing.
  for (const auto& [key, value] : changed) {
    if (value.isNone())
      table.erase(key);
    else
      table[key] = value;
  }
}

bool RoomConnection::SetPlayerProperties(int32_t actor, PropertyTable properties) {
  if (inRoom()) {
    if (actor != kSelfTarget && !FindPlayer(actor))
      return Refuse("no actor " + std::to_string(actor) + " in the room");
    // Nothing is merged here; the local copy changes when PropertiesChanged comes back. The
    // player's own actor number is sent as kSelfTarget, so for local actor 4 a call with 4 and one
    // with kSelfTarget send the same message.
    return Queue(
        msg::SetProperties{actor == localActor_ ? kSelfTarget : actor, std::move(properties)});
  }
  if (actor != kSelfTarget) return Refuse("outside a room only the local player's table is set");
  {
    // Check that it can travel before keeping it for the next join.
    std::vector<uint8_t> scratch;
    std::string error;
    if (!Encode(msg::SetProperties{kSelfTarget, properties}, scratch, error))
      return Refuse(std::move(error));
  }
  // A join under way: the service takes this once the player is in.
  if (state_ == ConnectionState::Joining && !Queue(msg::SetProperties{kSelfTarget, properties}))
    return false;
  // Comes last, so that a refusal above leaves the kept table as it was.
  Merge(localProperties_, properties);
  return true;
}

bool RoomConnection::SetRoomProperties(PropertyTable properties) {
  if (!inRoom()) return Refuse("not in a room");
  return Queue(msg::SetProperties{kRoomTarget, std::move(properties)});
}

void RoomConnection::ClearLocalProperties() {
  localProperties_.clear();
  // In a room the table exists twice. Keys left in players_ would come back with the next change
  // to the local player, when On(msg::PropertiesChanged) copies that table over localProperties_.
  if (PlayerInfo* me = FindPlayer(localActor_); me && inRoom()) me->properties.clear();
}

// ---- Objects and calls -----------------------------------------------------------------

bool RoomConnection::Rpc(int32_t viewId, std::string method, ValueList args, RpcTarget target) {
  if (!inRoom()) return Refuse("not in a room");
  return Queue(msg::Rpc{viewId, std::move(method), std::move(args), target});
}

bool RoomConnection::Spawn(std::string templateName, Vec3 position, Quat rotation,
                           std::vector<int32_t> viewIds, bool roomOwned) {
  if (!inRoom()) return Refuse("not in a room");
  if (viewIds.empty()) return Refuse("a spawn needs a view id");
  // Copied because viewIds is moved into the message, while Track needs the ids after the send was
  // accepted.
  std::vector<int32_t> ids = viewIds;
  if (!Queue(
          msg::Spawn{std::move(templateName), position, rotation, std::move(viewIds), roomOwned}))
    return false;
  // Marks the ids as in use at once, so AllocateViewId passes over them without waiting for any
  // answer.
  Track(ids);
  return true;
}

bool RoomConnection::Destroy(int32_t viewId) {
  if (!inRoom()) return Refuse("not in a room");
  if (!Queue(msg::Destroy{viewId})) return false;
  // viewId may be any view of the object: the map leads to its first id, and Untrack then frees
  // the whole group for AllocateViewId. The message goes out even for an id that is not tracked
  // here.
  auto it = viewToSpawn_.find(viewId);
  if (it != viewToSpawn_.end()) Untrack(it->second);
  return true;
}

bool RoomConnection::RemoveRpcs(int32_t viewId) {
  if (!inRoom()) return Refuse("not in a room");
  return Queue(msg::RemoveRpcs{viewId});
}

bool RoomConnection::SetScene(int32_t scene) {
  if (!inRoom()) return Refuse("not in a room");
  if (!isMaster()) return Refuse("only the master client sets the scene");
  if (!Queue(msg::SetScene{scene})) return false;
  // The master's own copy is set directly; SceneChangedEvent is for the others.
  room_.scene = scene;
  return true;
}

bool RoomConnection::SetStarted(bool started) {
  if (!inRoom()) return Refuse("not in a room");
  if (!isMaster()) return Refuse("only the master client marks the match started");
  return Queue(msg::SetStarted{started});
}

bool RoomConnection::Serialize(int32_t viewId, ValueList values) {
  if (!inRoom()) return Refuse("not in a room");
  return Queue(msg::Serialize{viewId, std::move(values)});
}

// Keeps the two maps in step: spawned_ holds each group under its first id, and viewToSpawn_ leads
// from every id of the group back to that first one. Both Destroy and AllocateViewId rely on this.
void RoomConnection::Track(const std::vector<int32_t>& viewIds) {
  if (viewIds.empty()) return;
  spawned_[viewIds.front()] = viewIds;
  // Ids from kViewIdsPerActor up lie in the actors' ranges and leave the room counter alone. With
  // nextRoomView_ at 10, seeing id 14 moves it to 15, while seeing 7 changes nothing. The last id
  // of the range wraps it to kFirstRoomObjectViewId.
  for (int32_t id : viewIds) {
    viewToSpawn_[id] = viewIds.front();
    // Room objects are numbered by whoever is the master at the time. One that becomes
    // the master goes on after the ids it has seen: the id of an object just removed is
    // still held until its removal has been carried out everywhere.
    if (id >= nextRoomView_ && id < kViewIdsPerActor)
      nextRoomView_ = id + 1 < kViewIdsPerActor ? id + 1 : kFirstRoomObjectViewId;
  }
}

// Takes the first id of a group. An id that heads no group is ignored, so removing the same object
// twice does no harm.
void RoomConnection::Untrack(int32_t first) {
  auto it = spawned_.find(first);
  if (it == spawned_.end()) return;
  for (int32_t id : it->second) viewToSpawn_.erase(id);
  spawned_.erase(it);
}

// Searches the range once around, starting at the counter and passing over ids in use. The id is
// not reserved: it counts as used only once Spawn tracks it. Until then just the advanced counter
// keeps the next call from returning it again.
int32_t RoomConnection::AllocateViewId(bool roomOwned) {
  if (!inRoom()) return 0;
  int32_t base = roomOwned ? 0 : localActor_ * kViewIdsPerActor;
  int32_t lo = roomOwned ? kFirstRoomObjectViewId : 1;
  // A reference, so that the assignment in the loop moves the member itself on.
  int32_t& next = roomOwned ? nextRoomView_ : nextPlayerView_;
  int32_t span = kViewIdsPerActor - lo;
  for (int32_t i = 0; i < span; ++i) {
    // If kViewIdsPerActor were 1000, actor 2 would have base 2000, lo 1 and span 999. With next at
    // 999 the first try is 1 + 998 % 999 = 999, id 2999; if that is in use, the second is 1 + 999
    // % 999 = 1, id 2001.
    int32_t n = lo + (next - lo + i) % span;
    int32_t id = base + n;
    if (viewToSpawn_.count(id)) continue;
    next = n + 1 < kViewIdsPerActor ? n + 1 : lo;
    return id;
  }
  // Every number of the range is in use; 0 stands for no id.
  return 0;
}

bool RoomConnection::Ping() {
  if (!connected()) return Refuse("not connected");
  // The send time travels in the message and comes back in the Pong, so no list of open pings is
  // kept. It must come from the transport's clock, which also stamps the arrivals it is compared
  // with.
  auto us = static_cast<uint64_t>(transport_->NowSeconds() * 1e6);
  return Queue(msg::Ping{nextPingToken_++, us});
}

// ---- Driving ---------------------------------------------------------------------------

void RoomConnection::Flush() {
  if (!transport_) return;
  // Sent in the order the operations were called. While a move is under way this is still the old
  // service's connection.
  for (const auto& o : outgoing_) transport_->Send(o.channel, o.bytes);
  outgoing_.clear();
  transport_->Flush();
}

void RoomConnection::Poll(int timeoutMs) {
  if (!transport_) return;
  // A local service answers inside the poll, so a few passes take its answers too.
  for (int pass = 0; pass < 8; ++pass) {
    incoming_.clear();
    // Only the first pass may wait; later ones just collect what is already there. The limit of
    // eight keeps a service that goes on answering from holding up the frame, and the rest is read
    // by the next Poll.
    transport_->Poll(pass == 0 ? timeoutMs : 0, incoming_);
    if (incoming_.empty()) break;
    for (auto& e : incoming_) OnTransportEvent(e);
  }
  // The second transport is polled without waiting, as the caller's timeout was already spent on
  // the first.
  if (!moveTransport_) return;
  for (int pass = 0; pass < 8 && moveTransport_; ++pass) {
    incoming_.clear();
    moveTransport_->Poll(0, incoming_);
    if (incoming_.empty()) break;
    for (auto& e : incoming_) OnMoveTransportEvent(e);
  }
  // Both times come from transport_'s clock. A move started at 100.0 s is still in time at 110.0
  // and late after that. The failure goes through the inbox, so the request ends while arrivals
  // are applied and not in the middle of Poll.
  if (moveTransport_ && transport_->NowSeconds() - moveStartedAt_ > kMoveTimeoutSeconds) {
    inbox_.push_back(Arrival{true,
                             {},
                             transport_->NowSeconds(),
                             moveGeneration_,
                             "the server at " + moveAddress_ + " did not answer within " +
                                 std::to_string(static_cast<int>(kMoveTimeoutSeconds)) + " s"});
    moveStartedAt_ = std::numeric_limits<double>::infinity();  // reported once
  }
}

void RoomConnection::ApplyReceived() {
  while (!inbox_.empty()) {
    // Moved out and popped before it is applied, because Apply can clear inbox_ or erase from it,
    // which would leave a reference to its front dangling.
    Arrival next = std::move(inbox_.front());
    inbox_.pop_front();
    Apply(std::move(next));
  }
}

bool RoomConnection::NextEvent(NetEvent& out) {
  // Applies messages only until one yields an event. Those without an event, such as a nickname
  // change, are applied on the way. With an event already queued nothing more is applied, which
  // keeps the local copies from running ahead of it.
  while (events_.empty() && !inbox_.empty()) {
    Arrival next = std::move(inbox_.front());
    inbox_.pop_front();
    Apply(std::move(next));
  }
  if (events_.empty()) return false;
  out = std::move(events_.front());
  events_.pop_front();
  return true;
}

// The hello goes out at once; everything else waits for NextEvent.
void RoomConnection::OnTransportEvent(TransportEvent& e) {
  switch (e.type) {
    case TransportEvent::Type::Connected: {
      if (state_ != ConnectionState::Connecting) return;
      std::vector<uint8_t> frame;
      std::string error;
      if (Encode(msg::Hello{gameVersion_, nickname_}, frame, error)) {
        transport_->Send(Channel::Reliable, frame);
        transport_->Flush();
      }
      return;
    }
    case TransportEvent::Type::Disconnected:
      // The loss takes its place behind the messages read before it, so those are still applied
      // first.
      inbox_.push_back(Arrival{true, {}, transport_->NowSeconds(), generation_, {}});
      return;
    case TransportEvent::Type::Received: {
      if (state_ == ConnectionState::Disconnected) return;
      Decoded d = Decode(e.bytes);
      // A message that decodes but is of a kind that clients send counts as malformed too.
      if (!d.ok() || IsClientKind(KindOf(d.message))) {
        ++malformed_;
        return;
      }
      // Stamped now and not when applied: the time a message waits in the inbox must not count in
      // a ping result.
      inbox_.push_back(
          Arrival{false, std::move(d.message), transport_->NowSeconds(), generation_, {}});
      return;
    }
  }
}

// The new connection says hello and asks again at once; the events wait for the welcome.
void RoomConnection::OnMoveTransportEvent(TransportEvent& e) {
  switch (e.type) {
    case TransportEvent::Type::Connected: {
      // Without a request there is nothing to ask the other service for.
      if (!request_) return;
      std::vector<uint8_t> frame;
      std::string error;
      auto send = [&](const auto& message) {
        using M = std::decay_t<decltype(message)>;
        if (Encode(message, frame, error)) moveTransport_->Send(ChannelFor(M::kKind), frame);
      };
      send(msg::Hello{gameVersion_, nickname_});
      // A failed join leaves the player where it was: in the lobby, there too.
      if (stateBeforeJoin_ == ConnectionState::InLobby) send(msg::JoinLobby{});
      // What the player set while the request was on its way goes along.
      if (request_->op == MessageKind::CreateRoom) {
        send(msg::MovedHere{});
        request_->create.playerProperties = localProperties_;
        send(request_->create);
      } else {
        request_->join.playerProperties = localProperties_;
        send(request_->join);
      }
      moveTransport_->Flush();
      return;
    }
    case TransportEvent::Type::Disconnected:
      // The move's generation is what makes Apply hand this to ApplyMove, where it fails the
      // request and not the whole connection.
      inbox_.push_back(Arrival{true, {}, moveTransport_->NowSeconds(), moveGeneration_, {}});
      return;
    case TransportEvent::Type::Received: {
      Decoded d = Decode(e.bytes);
      if (!d.ok() || IsClientKind(KindOf(d.message))) {
        ++malformed_;
        return;
      }
      inbox_.push_back(
          Arrival{false, std::move(d.message), moveTransport_->NowSeconds(), moveGeneration_, {}});
      return;
    }
  }
}

// Sorts arrivals by the transport they came from. The move's must be looked at first, as the
// generation check after it would drop them.
void RoomConnection::Apply(Arrival&& arrival) {
  if (moveTransport_ && arrival.generation == moveGeneration_) return ApplyMove(std::move(arrival));
  // What a connection left behind said after it was closed.
  if (arrival.generation != generation_) return;
  if (arrival.lost) {
    End(state_ == ConnectionState::Connecting ? DisconnectCause::CouldNotConnect
                                              : DisconnectCause::ConnectionLost,
        state_ == ConnectionState::Connecting ? "the server could not be reached"
                                              : "the connection was lost");
    return;
  }
  if (state_ == ConnectionState::Disconnected) return;
  // Set before the message is handled, since On(msg::Pong) reads it.
  arrivedAt_ = arrival.seconds;
  OnMessage(std::move(arrival.message));
}

// Decides how a move ends: a loss or a refusal fails the request and keeps the old connection, a
// welcome switches over. The switch queues no event and state_ stays Joining, because the answer
// to the repeated request is still to come over the new transport.
void RoomConnection::ApplyMove(Arrival&& arrival) {
  if (arrival.lost) {
    FailRequest(!arrival.why.empty() ? arrival.why
                                     : "could not reach the server at " + moveAddress_);
    return;
  }
  if (auto* d = std::get_if<msg::Disconnecting>(&arrival.message)) {
    FailRequest("the server at " + moveAddress_ + " refused the connection: " + d->message);
    return;
  }
  auto* welcome = std::get_if<msg::Welcome>(&arrival.message);
  // The other service says nothing before its welcome.
  if (!welcome) return;
  // Welcomed there: that connection is the one from now on, and what the old one still
  // had to say is dropped. Its goodbye raises no event.
  Flush();
  // The flush has to come before the swap, or messages queued for the old service would go out on
  // the new connection.
  transport_->Close();
  transport_ = std::move(moveTransport_);
  generation_ = moveGeneration_;
  // Generations are handed out from 1 upwards, so 0 marks that no move is under way.
  moveGeneration_ = 0;
  nickname_ = std::move(welcome->nickname);
  // Arrivals of the new connection stay: its answer to the join may have been read in the same
  // Poll as the welcome.
  std::erase_if(inbox_, [&](const Arrival& a) { return a.generation != generation_; });
}

void RoomConnection::DropMove() {
  if (!moveTransport_) return;
  moveTransport_->Close();
  moveTransport_.reset();
  uint32_t dropped = moveGeneration_;
  moveGeneration_ = 0;
  // Apply would pass these over by their generation anyway; taking them out also keeps them from
  // being counted by pendingEvents().
  std::erase_if(inbox_, [&](const Arrival& a) { return a.generation == dropped; });
}

// The second transport is dropped even when no request is left to report. Otherwise the client
// returns to the state it asked from, and op, read before the request is cleared, picks the event.
void RoomConnection::FailRequest(std::string why) {
  DropMove();
  if (state_ != ConnectionState::Joining || !request_) return;
  MessageKind op = request_->op;
  request_.reset();
  state_ = stateBeforeJoin_;
  if (op == MessageKind::CreateRoom)
    events_.emplace_back(CreateFailedEvent{ErrorCode::MoveFailed, std::move(why)});
  else
    events_.emplace_back(JoinFailedEvent{ErrorCode::MoveFailed, std::move(why)});
}

void RoomConnection::OnMessage(Message&& m) {
  std::visit(
      [&](auto&& message) {
        using M = std::decay_t<decltype(message)>;
        // Message also covers the kinds clients send, for which there is no On overload; the
        // compile-time test keeps them from being instantiated. It relies on the order of
        // MessageKind, so a service message must come at or after Welcome to be handled.
        if constexpr (M::kKind >= MessageKind::Welcome) On(std::move(message));
      },
      std::move(m));
}

// ---- Service messages ------------------------------------------------------------------

void RoomConnection::On(msg::Welcome&& m) {
  if (state_ != ConnectionState::Connecting) return;
  // The nickname the service settled on replaces the one asked for. A welcome during a move does
  // not get here, as ApplyMove takes it.
  nickname_ = std::move(m.nickname);
  state_ = ConnectionState::ConnectedToMaster;
  events_.emplace_back(ConnectedEvent{});
}

void RoomConnection::On(msg::Disconnecting&& m) {
  transport_->Close();
  End(m.cause, std::move(m.message));
}

void RoomConnection::On(msg::JoinedLobby&&) {
  if (state_ != ConnectionState::ConnectedToMaster) return;
  state_ = ConnectionState::InLobby;
  events_.emplace_back(JoinedLobbyEvent{});
}

void RoomConnection::On(msg::RoomList&& m) {
  if (state_ != ConnectionState::InLobby) return;
  roomList_.clear();
  // roomList_ keeps the rooms that exist, while the event carries the whole update, so a handler
  // also sees which rooms were removed.
  for (const auto& r : m.rooms)
    if (!r.removed) roomList_.push_back(r);
  events_.emplace_back(RoomListEvent{std::move(m.rooms)});
}

void RoomConnection::On(msg::Created&& m) {
  if (state_ != ConnectionState::Joining) return;
  // state_ stays Joining: the room can be used only once Joined is applied.
  events_.emplace_back(CreatedEvent{std::move(m.name)});
}

void RoomConnection::On(msg::CreateFailed&& m) {
  if (state_ != ConnectionState::Joining) return;
  request_.reset();
  state_ = stateBeforeJoin_;
  events_.emplace_back(CreateFailedEvent{m.code, std::move(m.message)});
}

void RoomConnection::On(msg::JoinFailed&& m) {
  if (state_ != ConnectionState::Joining) return;
  request_.reset();
  state_ = stateBeforeJoin_;
  events_.emplace_back(JoinFailedEvent{m.code, std::move(m.message)});
}

void RoomConnection::On(msg::Joined&& m) {
  if (state_ != ConnectionState::Joining) return;
  // Also restarts the view id counters, so it must come before the snapshot is filled in.
  ResetRoom();
  RoomSnapshot& s = m.room;
  room_.name = s.name;
  room_.maxPlayers = s.maxPlayers;
  room_.isOpen = s.isOpen;
  room_.isVisible = s.isVisible;
  room_.properties = std::move(s.properties);
  room_.lobbyKeys = std::move(s.lobbyKeys);
  room_.scene = s.scene;
  localActor_ = m.localActor;
  masterActor_ = s.masterActor;
  for (auto& p : s.players) {
    bool local = p.actor == localActor_;
    // Copied before the next statement moves the table away. From here on the service's version of
    // the local player's table is the one kept.
    if (local) localProperties_ = p.properties;
    players_.push_back(PlayerInfo{p.actor, std::move(p.nickname), std::move(p.properties),
                                  p.actor == masterActor_, local});
  }
  state_ = ConnectionState::InRoom;
  request_.reset();
  events_.emplace_back(JoinedEvent{room_.name, localActor_});
}

void RoomConnection::On(msg::Left&&) {
  // LeaveRoom has already dropped the copies and set the state. If the client has started another
  // join since, state_ is Joining and no ConnectedEvent is queued.
  events_.emplace_back(LeftRoomEvent{});
  if (state_ == ConnectionState::ConnectedToMaster) events_.emplace_back(ConnectedEvent{});
}

void RoomConnection::On(msg::PlayerEntered&& m) {
  // A player already listed is not added twice, and no event is raised for it.
  if (!inRoom() || FindPlayer(m.player.actor)) return;
  int32_t actor = m.player.actor;
  PlayerInfo info{actor, std::move(m.player.nickname), std::move(m.player.properties),
                  actor == masterActor_, false};
  // Keeps players_ in actor order: with 1, 2 and 5 listed, actor 3 goes in before 5. The binary
  // search needs the list sorted already, so the join snapshot must have come in that order.
  auto at = std::lower_bound(players_.begin(), players_.end(), actor,
                             [](const PlayerInfo& p, int32_t a) { return p.actor < a; });
  players_.insert(at, std::move(info));
  events_.emplace_back(PlayerEnteredEvent{actor});
}

void RoomConnection::On(msg::PlayerLeft&& m) {
  if (!inRoom()) return;
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const PlayerInfo& p) { return p.actor == m.actor; });
  if (it == players_.end()) return;
  // Moved out before the erase, so that the event can still tell who left once the player is gone
  // from players_.
  PlayerRecord gone{it->actor, std::move(it->nickname), std::move(it->properties)};
  players_.erase(it);
  events_.emplace_back(PlayerLeftEvent{std::move(gone)});
}

void RoomConnection::On(msg::MasterSwitched&& m) {
  if (!inRoom()) return;
  masterActor_ = m.actor;
  // One pass clears the old master's flag and sets the new one, in step with masterActor_, which
  // isMaster() reads.
  for (auto& p : players_) p.isMaster = p.actor == m.actor;
  events_.emplace_back(MasterSwitchedEvent{m.actor});
}

void RoomConnection::On(msg::PropertiesChanged&& m) {
  if (!inRoom()) return;
  if (m.target == kRoomTarget) {
    // Merge has to come first, as the next statement moves the changes into the event.
    Merge(room_.properties, m.changed);
    events_.emplace_back(RoomPropertiesChangedEvent{m.senderActor, std::move(m.changed)});
    return;
  }
  PlayerInfo* p = FindPlayer(m.target);
  if (!p) return;
  Merge(p->properties, m.changed);
  // Keeps the table for the next join equal to the one in the room.
  if (p->isLocal) localProperties_ = p->properties;
  events_.emplace_back(PlayerPropertiesChangedEvent{m.target, m.senderActor, std::move(m.changed)});
}

void RoomConnection::On(msg::NicknameChanged&& m) {
  if (!inRoom()) return;
  if (PlayerInfo* p = FindPlayer(m.actor)) p->nickname = std::move(m.nickname);
}

void RoomConnection::On(msg::RpcEvent&& m) {
  if (!inRoom()) return;
  events_.emplace_back(RpcReceivedEvent{m.stamp, m.viewId, std::move(m.method), std::move(m.args)});
}

void RoomConnection::On(msg::SpawnEvent&& m) {
  if (!inRoom()) return;
  // Must run before viewIds is moved into the event. It also makes AllocateViewId pass over ids
  // that others have taken.
  Track(m.viewIds);
  events_.emplace_back(SpawnedEvent{m.stamp, m.owner, std::move(m.templateName), m.position,
                                    m.rotation, std::move(m.viewIds)});
}

void RoomConnection::On(msg::DestroyEvent&& m) {
  if (!inRoom()) return;
  Untrack(m.viewId);
  events_.emplace_back(DestroyedEvent{m.stamp, m.viewId});
}

void RoomConnection::On(msg::SceneChanged&& m) {
  if (!inRoom()) return;
  room_.scene = m.scene;
  events_.emplace_back(SceneChangedEvent{m.stamp, m.scene});
}

void RoomConnection::On(msg::SerializeEvent&& m) {
  if (!inRoom()) return;
  events_.emplace_back(SerializationEvent{m.senderActor, m.viewId, std::move(m.values)});
}

void RoomConnection::On(msg::Pong&& m) {
  // Sent at 12.500 s, the message carries 12500000; read at 12.540 s, it gives a result of 40 ms.
  double sent = static_cast<double>(m.clientTimeUs) / 1e6;
  events_.emplace_back(PingResultEvent{(arrivedAt_ - sent) * 1000.0});
}

void RoomConnection::On(msg::Refused&& m) {
  events_.emplace_back(RefusedEvent{m.op, m.code, std::move(m.message)});
}

// Taken only as the answer to this client's own request under way, and only once.
void RoomConnection::On(msg::MoveTo&& m) {
  if (state_ != ConnectionState::Joining || !request_) return;
  if (m.op != request_->op || m.room != request_->room()) {
    FailRequest("the server sent a request for room '" + m.room +
                "' elsewhere, but this client asked for room '" + request_->room() + "'");
    return;
  }
  // Holds for a second MoveTo from either service: while the first move is still connecting, this
  // drops it, and after the switch the client stays connected to the new one.
  if (request_->moved) {
    FailRequest("the server at " + m.address + " sent the request on again, to another server");
    return;
  }
  // Having no dialer is treated like an address the dialer cannot reach.
  std::unique_ptr<ClientTransport> to = dialer_ ? dialer_(m.address) : nullptr;
  if (!to) {
    FailRequest("room '" + m.room + "' is on the server at '" + m.address +
                "', which this client cannot reach");
    return;
  }
  if (!to->Open()) {
    FailRequest("could not start connecting to the server at " + m.address);
    return;
  }
  // The move's members are set only now that the new transport has begun to open. On each failure
  // above, transport_ stays in use and an unused new transport is freed on return.
  request_->moved = true;
  moveTransport_ = std::move(to);
  moveGeneration_ = nextGeneration_++;
  moveAddress_ = m.address;
  moveStartedAt_ = transport_->NowSeconds();
}

// Points into players_, so the result must not be kept across anything that adds or removes
// players.
PlayerInfo* RoomConnection::FindPlayer(int32_t actor) {
  for (auto& p : players_)
    if (p.actor == actor) return &p;
  return nullptr;
}

const PlayerInfo* RoomConnection::player(int32_t actor) const {
  for (const auto& p : players_)
    if (p.actor == actor) return &p;
  return nullptr;
}

}  // namespace hollow::net
