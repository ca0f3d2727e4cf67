#include "platform/net/RedisDirectory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/engine/ArgParser.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace hollow::net {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

// What one holder keeps under its key: its load, its listed rooms and every name it
// holds (listed or not, so a room joined by name is found too).
struct HolderRecord {
  uint8_t version = 1;
  int32_t players = 0;
  int32_t rooms = 0;
  std::vector<RoomListEntry> listed;
  std::vector<std::string> names;
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.version);
    f(s.players);
    f(s.rooms);
    f(s.listed);
    f(s.names);
  }
};

constexpr uint8_t kRecordVersion = 1;
// Bounds on what is read back: Redis is shared, so its contents are outside input.
constexpr size_t kMaxRecordBytes = 1u << 20;
constexpr size_t kMaxHolders = 4096;
constexpr size_t kMaxHolderLength = 255;
constexpr size_t kMaxLoggedProblems = 256;
// A changed holder is written again at most this often.
constexpr Ms kMinWriteGap{100};
// The thread looks at its clock at least this often.
constexpr Ms kTick{50};

// Takes the name if it is free or already the holder's; 1 when the holder has it.
constexpr const char* kClaimScript = R"(
local v = redis.call('GET', KEYS[1])
if v == ARGV[1] then
  redis.call('PEXPIRE', KEYS[1], ARGV[2])
  return 1
end
if v then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return 1
)";

// Deletes the name only while it is still the holder's.
constexpr const char* kReleaseScript = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  return redis.call('DEL', KEYS[1])
end
return 0
)";

// Writes the holder's record under its lease, lists the holder, and renews (or takes
// back, after Redis lost them) its names; returns the 1-based positions among the
// names of those another holder has now.
constexpr const char* kPublishScript = R"(
redis.call('SET', KEYS[2], ARGV[2], 'PX', ARGV[3])
redis.call('SADD', KEYS[1], ARGV[1])
local lost = {}
for i = 3, #KEYS do
  local v = redis.call('GET', KEYS[i])
  if v == ARGV[1] then
    redis.call('PEXPIRE', KEYS[i], ARGV[3])
  elseif not v then
    redis.call('SET', KEYS[i], ARGV[1], 'PX', ARGV[3])
  else
    table.insert(lost, i - 2)
  end
end
return lost
)";

// Every listed holder with a live record, as holder, record, holder, record...; the
// holders whose lease ran out leave the list.
constexpr const char* kReadScript = R"(
local out = {}
for _, h in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  local v = redis.call('GET', ARGV[1] .. h)
  if v then
    table.insert(out, h)
    table.insert(out, v)
  else
    redis.call('SREM', KEYS[1], h)
  end
end
return out
)";

// Takes a holder out at once: its record, its place in the list and its names.
constexpr const char* kWithdrawScript = R"(
redis.call('SREM', KEYS[1], ARGV[1])
redis.call('DEL', KEYS[2])
for i = 3, #KEYS do
  if redis.call('GET', KEYS[i]) == ARGV[1] then redis.call('DEL', KEYS[i]) end
end
return 1
)";

struct ReplyFree {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

struct ContextFree {
  void operator()(redisContext* c) const { redisFree(c); }
};
using Context = std::unique_ptr<redisContext, ContextFree>;

timeval ToTimeval(int ms) {
  timeval tv;
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return tv;
}

// "host:port" with a port of 1..65535 and no control characters.
bool ValidHolder(std::string_view holder) {
  if (holder.empty() || holder.size() > kMaxHolderLength) return false;
  for (char c : holder)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  size_t colon = holder.rfind(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  return ArgParser::ReadInt(holder.substr(colon + 1), 1, 65535).has_value();
}

// Why a decoded record cannot be listed; empty when it can.
std::string RecordProblem(const HolderRecord& r) {
  if (r.version != kRecordVersion)
    return "record version " + std::to_string(r.version) + " is not " +
           std::to_string(kRecordVersion);
  if (r.players < 0 || r.rooms < 0) return "negative load";
  for (const RoomListEntry& e : r.listed)
    if (e.name.empty() || e.playerCount < 0 || e.maxPlayers < 0) return "a malformed room entry";
  for (const std::string& n : r.names)
    if (n.empty()) return "an empty room name";
  return {};
}

}  // namespace

struct RedisDirectory::State {
  // What a holder of this process published and holds.
  struct Local {
    DirectoryLoad load;
    std::vector<RoomListEntry> rooms;
    std::set<std::string, std::less<>> names;
    Clock::time_point renewedAt;  ///< its last Publish or claim
    bool changed = true;          ///< differs from what Redis has
    Clock::time_point writtenAt;
  };
  // A holder as the last read of Redis found it.
  struct Remote {
    std::string holder;
    HolderRecord record;
  };
  // A claim or a release for the thread, done in the order they were asked. A claim
  // is shared with its caller, who may stop waiting.
  struct Op {
    bool release = false;
    std::string name;
    std::string holder;
    bool done = false;
    bool won = false;
    bool abandoned = false;
  };
  enum class Link { Connecting, Up, Down };

  explicit State(RedisDirectoryOptions o) : options(std::move(o)) {
    address = options.host + ":" + std::to_string(options.port);
    options.leaseMs = std::max(options.leaseMs, 100);
    options.quietMs = std::max(options.quietMs, options.leaseMs);
    options.refreshMs = std::clamp(options.refreshMs, 10, options.leaseMs / 3);
    options.claimTimeoutMs = std::max(options.claimTimeoutMs, 1);
    options.ioTimeoutMs = std::max(options.ioTimeoutMs, 1);
    options.retryMs = std::max(options.retryMs, 10);
  }

  // ---- called with `mutex` held -------------------------------------------------------

  bool Fresh(const Local& l, Clock::time_point now) const {
    return now - l.renewedAt < Ms(options.quietMs);
  }
  bool SnapshotLive(Clock::time_point now) const {
    return link == Link::Up && haveRead && now - readAt < Ms(options.leaseMs);
  }
  void Say(LogLevel level, const std::string& text) const {
    if (options.log) options.log(level, text);
  }
  // Says each distinct problem once (up to a bound), so a bad record read every
  // refresh does not flood the log.
  void SayOnce(const std::string& text) {
    if (logged.size() >= kMaxLoggedProblems || !logged.insert(text).second) return;
    Say(LogLevel::Warning, text);
  }

  // ---- the thread -----------------------------------------------------------------------

  void Run() {
    std::unique_lock lock(mutex);
    while (!stop) {
      lock.unlock();
      if (!context && Clock::now() >= nextAttempt) Connect();
      if (context) RunOps();
      if (context) PublishDue();
      if (context && Clock::now() >= nextRead) Read();
      lock.lock();
      wake.wait_for(lock, kTick, [this] { return stop || !ops.empty(); });
    }
    lock.unlock();
    if (context) RunOps();
    if (context) WithdrawAll();
    lock.lock();
    DropOps();
  }

  void Connect() {
    timeval tv = ToTimeval(options.ioTimeoutMs);
    Context c(redisConnectWithTimeout(options.host.c_str(), options.port, tv));
    if (!c || c->err) {
      GoDown(c ? c->errstr : "cannot allocate a connection");
      return;
    }
    redisSetTimeout(c.get(), tv);
    context = std::move(c);
    if (!options.password.empty()) {
      Reply r = Command({"AUTH", options.password});
      if (!r) return;
      if (r->type == REDIS_REPLY_ERROR) {
        GoDown("AUTH refused: " + std::string(r->str, r->len));
        return;
      }
    }
    Reply r = Command({"PING"});
    if (!r) return;
    if (r->type == REDIS_REPLY_ERROR) {
      GoDown(std::string(r->str, r->len));
      return;
    }
    std::lock_guard lock(mutex);
    if (link == Link::Down)
      Say(LogLevel::Info, "Redis at " + address + " is back; publishing this server's rooms again");
    else
      Say(LogLevel::Info, "room directory in Redis at " + address + ", keys under \"" +
                              options.prefix + "\", lease " + std::to_string(options.leaseMs) +
                              " ms");
    link = Link::Up;
    // Redis may have restarted empty: everything goes out again at once.
    for (auto& [holder, local] : locals) local.changed = true;
    nextRead = Clock::now();
    firstAttempt.notify_all();
  }

  // Drops the connection; says so once per outage with the reason, forgets the other
  // holders and refuses every claim until Redis answers again.
  void GoDown(const std::string& reason) {
    context.reset();
    std::lock_guard lock(mutex);
    if (link != Link::Down)
      Say(LogLevel::Warning, "Redis at " + address + " cannot be reached (" + reason +
                                 "); listing only this server's rooms and refusing new room "
                                 "names until it answers");
    link = Link::Down;
    haveRead = false;
    remotes.clear();
    DropOps();
    nextAttempt = Clock::now() + Ms(options.retryMs);
    firstAttempt.notify_all();
  }

  // Refuses the waiting claims; the releases can go: the names run out with the lease.
  void DropOps() {
    for (auto& op : ops) op->done = true;
    ops.clear();
    answered.notify_all();
  }

  // One command in argv form (names never become part of a command text). Nothing
  // when the connection failed, which then is down.
  Reply Command(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    Reply r(static_cast<redisReply*>(redisCommandArgv(context.get(), static_cast<int>(argv.size()),
                                                      argv.data(), lengths.data())));
    if (!r) {
      GoDown(context->errstr[0] ? context->errstr : "no answer");
      return nullptr;
    }
    return r;
  }

  Reply Eval(const char* script, const std::vector<std::string>& keys,
             const std::vector<std::string>& args) {
    std::vector<std::string> command{"EVAL", script, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    Reply r = Command(command);
    if (r && r->type == REDIS_REPLY_ERROR) {
      std::lock_guard lock(mutex);
      SayOnce("Redis at " + address + " refused a command: " + std::string(r->str, r->len));
      return nullptr;
    }
    return r;
  }

  std::string RoomKey(std::string_view name) const {
    return options.prefix + "room:" + std::string(name);
  }
  std::string HolderKey(std::string_view holder) const {
    return options.prefix + "holder:" + std::string(holder);
  }
  std::string HoldersKey() const { return options.prefix + "holders"; }
  std::string Lease() const { return std::to_string(options.leaseMs); }

  void RunOps() {
    for (;;) {
      std::shared_ptr<Op> op;
      {
        std::lock_guard lock(mutex);
        if (ops.empty()) return;
        op = ops.front();
        ops.pop_front();
        if (op->abandoned) continue;
      }
      if (op->release) {
        Eval(kReleaseScript, {RoomKey(op->name)}, {op->holder});
        if (!context) return;
        continue;
      }
      Reply r = Eval(kClaimScript, {RoomKey(op->name)}, {op->holder, Lease()});
      bool won = r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
      std::lock_guard lock(mutex);
      if (op->abandoned) {
        // The caller was told no: the name must not stay taken.
        if (won) ops.push_front(ReleaseOp(op->name, op->holder));
      } else {
        op->done = true;
        op->won = won;
        if (won) {
          Local& local = LocalOf(op->holder);
          local.names.insert(op->name);
          local.changed = true;
        }
        answered.notify_all();
      }
      if (!context) return;
    }
  }

  static std::shared_ptr<Op> ReleaseOp(std::string name, std::string holder) {
    auto op = std::make_shared<Op>();
    op->release = true;
    op->name = std::move(name);
    op->holder = std::move(holder);
    return op;
  }

  // Writes the holders that changed or whose lease is due; forgets those that stopped
  // publishing (their keys have run out in Redis a lease later).
  void PublishDue() {
    struct Job {
      std::string holder;
      std::vector<std::string> names;
      std::string value;
    };
    std::vector<Job> jobs;
    Clock::time_point now = Clock::now();
    {
      std::lock_guard lock(mutex);
      for (auto it = locals.begin(); it != locals.end();) {
        Local& l = it->second;
        if (!Fresh(l, now)) {
          if (now - l.renewedAt > Ms(options.quietMs + options.leaseMs)) {
            it = locals.erase(it);
            continue;
          }
          ++it;
          continue;
        }
        bool due = now - l.writtenAt >= Ms(options.leaseMs / 3) ||
                   (l.changed && now - l.writtenAt >= kMinWriteGap);
        if (due) {
          HolderRecord record;
          record.players = l.load.players;
          record.rooms = l.load.rooms;
          for (const RoomListEntry& e : l.rooms)
            if (!e.removed) record.listed.push_back(e);
          record.names.assign(l.names.begin(), l.names.end());
          std::vector<uint8_t> bytes;
          WireWriter w(bytes);
          w(record);
          if (!w.ok()) {
            SayOnce("room directory: the rooms of " + it->first +
                    " cannot be written: " + w.error());
          } else {
            jobs.push_back(
                {it->first, std::move(record.names), std::string(bytes.begin(), bytes.end())});
          }
          l.changed = false;
          l.writtenAt = now;
        }
        ++it;
      }
    }
    for (const Job& job : jobs) {
      std::vector<std::string> keys{HoldersKey(), HolderKey(job.holder)};
      for (const std::string& n : job.names) keys.push_back(RoomKey(n));
      Reply r = Eval(kPublishScript, keys, {job.holder, job.value, Lease()});
      if (!context) return;
      if (!r || r->type != REDIS_REPLY_ARRAY) {
        std::lock_guard lock(mutex);
        if (auto it = locals.find(job.holder); it != locals.end()) it->second.changed = true;
        continue;
      }
      std::lock_guard lock(mutex);
      auto it = locals.find(job.holder);
      for (size_t i = 0; i < r->elements; ++i) {
        const redisReply* e = r->element[i];
        if (e->type != REDIS_REPLY_INTEGER || e->integer < 1 ||
            static_cast<size_t>(e->integer) > job.names.size())
          continue;
        const std::string& name = job.names[static_cast<size_t>(e->integer - 1)];
        Say(LogLevel::Warning, "room directory: the room name \"" + name + "\" of " + job.holder +
                                   " went to another server while Redis had lost it");
        if (it != locals.end() && it->second.names.erase(name) > 0) it->second.changed = true;
      }
    }
  }

  void Read() {
    nextRead = Clock::now() + Ms(options.refreshMs);
    Reply r = Eval(kReadScript, {HoldersKey()}, {HolderKey("")});
    if (!context || !r) return;
    std::lock_guard lock(mutex);
    if (r->type != REDIS_REPLY_ARRAY) {
      SayOnce("Redis at " + address + " answered the read of the room list with no list");
      return;
    }
    std::vector<Remote> read;
    size_t pairs = r->elements / 2;
    if (pairs > kMaxHolders) {
      SayOnce("room directory: " + std::to_string(pairs) + " holders in Redis; listing the first " +
              std::to_string(kMaxHolders));
      pairs = kMaxHolders;
    }
    for (size_t i = 0; i < pairs; ++i) {
      const redisReply* h = r->element[2 * i];
      const redisReply* v = r->element[2 * i + 1];
      if (h->type != REDIS_REPLY_STRING || v->type != REDIS_REPLY_STRING) {
        SayOnce("room directory: skipping an entry of " + HoldersKey() + " that is not text");
        continue;
      }
      std::string holder(h->str, h->len);
      if (!ValidHolder(holder)) {
        SayOnce("room directory: skipping the holder \"" + holder.substr(0, 64) + "\" of " +
                HoldersKey() + ": not HOST:PORT");
        continue;
      }
      if (v->len > kMaxRecordBytes) {
        SayOnce("room directory: skipping " + HolderKey(holder) + ": " + std::to_string(v->len) +
                " bytes, more than " + std::to_string(kMaxRecordBytes));
        continue;
      }
      Remote remote{holder, {}};
      WireReader reader(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(v->str), v->len));
      reader(remote.record);
      std::string problem;
      if (!reader.ok())
        problem = std::string(DecodeErrorName(reader.error())) + " " + reader.detail();
      else if (reader.remaining() != 0)
        problem = std::to_string(reader.remaining()) + " bytes past the end";
      else
        problem = RecordProblem(remote.record);
      if (!problem.empty()) {
        SayOnce("room directory: skipping " + HolderKey(holder) + ": " + problem);
        continue;
      }
      read.push_back(std::move(remote));
    }
    std::sort(read.begin(), read.end(),
              [](const Remote& a, const Remote& b) { return a.holder < b.holder; });
    remotes = std::move(read);
    readAt = Clock::now();
    haveRead = true;
  }

  void WithdrawAll() {
    std::vector<std::pair<std::string, std::vector<std::string>>> gone;
    {
      std::lock_guard lock(mutex);
      for (const auto& [holder, local] : locals)
        gone.emplace_back(holder, std::vector<std::string>(local.names.begin(), local.names.end()));
    }
    for (const auto& [holder, names] : gone) {
      std::vector<std::string> keys{HoldersKey(), HolderKey(holder)};
      for (const std::string& n : names) keys.push_back(RoomKey(n));
      Eval(kWithdrawScript, keys, {holder});
      if (!context) return;
    }
  }

  Local& LocalOf(const std::string& holder) {
    auto [it, added] = locals.try_emplace(holder);
    if (added) {
      it->second.load.holder = holder;
      it->second.renewedAt = Clock::now();
    }
    return it->second;
  }

  RedisDirectoryOptions options;
  std::string address;

  // Shared with the callers, under `mutex`.
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable answered;
  std::condition_variable firstAttempt;
  bool stop = false;
  Link link = Link::Connecting;
  std::map<std::string, Local, std::less<>> locals;
  std::vector<Remote> remotes;
  bool haveRead = false;
  Clock::time_point readAt;
  std::deque<std::shared_ptr<Op>> ops;
  std::set<std::string> logged;

  // The thread's own.
  Context context;
  Clock::time_point nextAttempt;
  Clock::time_point nextRead;
  std::thread thread;
};

RedisDirectory::RedisDirectory(RedisDirectoryOptions options)
    : state_(std::make_unique<State>(std::move(options))) {
  State& s = *state_;
  s.thread = std::thread([&s] { s.Run(); });
  std::unique_lock lock(s.mutex);
  s.firstAttempt.wait_for(lock, Ms(2 * s.options.ioTimeoutMs + 100),
                          [&s] { return s.link != State::Link::Connecting; });
}

RedisDirectory::~RedisDirectory() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_all();
  state_->thread.join();
}

bool RedisDirectory::Claim(std::string_view name, std::string_view holder) {
  if (name.empty() || holder.empty()) return false;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (s.link == State::Link::Down) return false;
  // A name one of this process's holders has needs no round trip.
  for (const auto& [h, local] : s.locals)
    if (local.names.count(name) > 0) return h == holder;
  auto op = std::make_shared<State::Op>();
  op->name = std::string(name);
  op->holder = std::string(holder);
  s.ops.push_back(op);
  s.wake.notify_all();
  if (!s.answered.wait_for(lock, Ms(s.options.claimTimeoutMs), [&] { return op->done; })) {
    op->abandoned = true;
    s.Say(LogLevel::Warning, "Redis at " + s.address + " did not answer the claim of \"" +
                                 op->name + "\" within " +
                                 std::to_string(s.options.claimTimeoutMs) + " ms; refused");
    return false;
  }
  return op->won;
}

void RedisDirectory::Release(std::string_view name, std::string_view holder) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (auto it = s.locals.find(holder); it != s.locals.end()) {
    if (auto n = it->second.names.find(name); n != it->second.names.end()) {
      it->second.names.erase(n);
      it->second.changed = true;
    }
  }
  // Redis is asked even for a name this process forgot: it deletes the name only
  // while it is still the holder's.
  if (s.link == State::Link::Up) {
    s.ops.push_back(State::ReleaseOp(std::string(name), std::string(holder)));
    s.wake.notify_all();
  }
}

void RedisDirectory::Publish(const DirectoryLoad& load, std::vector<RoomListEntry> rooms) {
  if (load.holder.empty()) return;
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  State::Local& local = s.LocalOf(load.holder);
  if (local.load.players != load.players || local.load.rooms != load.rooms || local.rooms != rooms)
    local.changed = true;
  local.load = load;
  local.rooms = std::move(rooms);
  local.renewedAt = Clock::now();
}

std::vector<DirectoryRoom> RedisDirectory::Others(std::string_view self) const {
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  Clock::time_point now = Clock::now();
  std::vector<DirectoryRoom> out;
  for (const auto& [holder, local] : s.locals) {
    if (holder == self || !s.Fresh(local, now)) continue;
    for (const RoomListEntry& e : local.rooms)
      if (!e.removed) out.push_back({e, holder});
  }
  if (!s.SnapshotLive(now)) return out;
  for (const State::Remote& r : s.remotes) {
    // This process's holders are listed from what they published, not from Redis.
    if (r.holder == self || s.locals.count(r.holder) > 0) continue;
    for (const RoomListEntry& e : r.record.listed) out.push_back({e, r.holder});
  }
  return out;
}

std::optional<std::string> RedisDirectory::HolderOf(std::string_view name) const {
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  Clock::time_point now = Clock::now();
  for (const auto& [holder, local] : s.locals)
    if (s.Fresh(local, now) && local.names.count(name) > 0) return holder;
  if (!s.SnapshotLive(now)) return std::nullopt;
  for (const State::Remote& r : s.remotes) {
    if (s.locals.count(r.holder) > 0) continue;
    const auto& names = r.record.names;
    if (std::find(names.begin(), names.end(), name) != names.end()) return r.holder;
  }
  return std::nullopt;
}

std::string RedisDirectory::PickHolder(std::string_view self) const {
  // Not const inside: a pick counts on the picked holder at once (see below).
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  Clock::time_point now = Clock::now();
  // The least loaded by players, then rooms; `self` keeps a tie (no move needed).
  std::tuple<int32_t, int32_t> best{0, 0};
  int32_t* mine = nullptr;
  if (auto it = s.locals.find(self); it != s.locals.end()) {
    mine = &it->second.load.players;
    best = {it->second.load.players, it->second.load.rooms};
  }
  std::string pick(self);
  int32_t* pickedPlayers = nullptr;
  int32_t* pickedRooms = nullptr;
  auto consider = [&](const std::string& holder, int32_t& players, int32_t& rooms) {
    if (holder == self) return;
    std::tuple<int32_t, int32_t> load{players, rooms};
    if (load < best) {
      best = load;
      pick = holder;
      pickedPlayers = &players;
      pickedRooms = &rooms;
    }
  };
  for (auto& [holder, local] : s.locals)
    if (s.Fresh(local, now)) consider(holder, local.load.players, local.load.rooms);
  if (s.SnapshotLive(now))
    for (State::Remote& r : s.remotes)
      if (s.locals.count(r.holder) == 0) consider(r.holder, r.record.players, r.record.rooms);
  if (pickedPlayers) {
    // The player moves there now; until the next publication or read says otherwise,
    // count it there, so a burst of creations spreads instead of all going to the one
    // holder that looked emptiest.
    ++*pickedPlayers;
    ++*pickedRooms;
    if (mine && *mine > 0) --*mine;
  }
  return pick;
}

bool RedisDirectory::reachable() const {
  std::lock_guard lock(state_->mutex);
  return state_->link == State::Link::Up;
}

std::string RedisDirectory::address() const {
  return state_->address;
}

bool ParseRedisAddress(std::string_view text, RedisDirectoryOptions& options, std::string& error) {
  size_t colon = text.rfind(':');
  std::optional<int64_t> port;
  if (colon != std::string_view::npos && colon > 0)
    port = ArgParser::ReadInt(text.substr(colon + 1), 1, 65535);
  if (!port) {
    error = "\"" + std::string(text) + "\" is not HOST:PORT (port 1..65535)";
    return false;
  }
  std::string_view host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  options.host = std::string(host);
  options.port = static_cast<uint16_t>(*port);
  return true;
}

}  // namespace hollow::net
