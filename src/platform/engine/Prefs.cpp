/*
 * Keeps typed settings in a map that answers the reads, and mirrors changes into an SQLite table.
 * Opening runs OpenCheck, which tests the file step by step and loads its rows; an unusable file
 * is renamed by MoveAside and the check runs once more, and what still fails ends in a store
 * without a database. Changes go through Impl: the map first, then one prepared statement, with
 * Written recording the result. After a failed write the flag unsaved makes the next change, or
 * Save, rewrite the whole table through Flush.
 */
#include "platform/engine/Prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/engine/DataDir.h"

// The file runs in WAL mode with synchronous=FULL: a commit appends to the log and
// syncs only the log, so a Set costs one fsync and is durable when it returns; the
// main file is synced at the (automatic) checkpoints. A killed process leaves at
// most an unfinished log frame, which the next open ignores.

namespace hollow {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kApplicationId = 0x484F4C57;  // "HOLW" in the file header
// Must match the file exactly, as there is no migration step: raising it makes OpenCheck refuse
// existing stores, and Open then moves them aside.
constexpr int64_t kSchemaVersion = 1;
// Long enough to ride out another instance's commit, short enough not to stall a frame badly.
constexpr int kBusyTimeoutMs = 100;
// STRICT with ANY keeps each value in the type it was written with (no text-to-number
// conversion), which is what makes a type mismatch detectable on read.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) "
    "STRICT, WITHOUT ROWID";

using Stored = std::variant<int32_t, float, std::string>;
using Entries = std::map<std::string, Stored, std::less<>>;

// sqlite3_close_v2 tolerates statements that are still open: the connection then lives on until
// the last of them is finalized.
struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// A damaged or foreign file is moved aside; any other failure (locked, no permission,
// disk trouble) leaves the file alone.
enum class OpenStatus { Ok, Unusable, Unavailable };

// Starts as Unavailable, so a check that stops early leaves the file where it is. The entries
// count only when status is Ok.
struct Opened {
  OpenStatus status = OpenStatus::Unavailable;
  std::string reason;
  Db db;
  Entries entries;
};

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff is 11, SQLITE_CORRUPT.
bool Damaged(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// On failure rc holds the error and the returned Stmt is empty, so callers test rc before
// stepping.
Stmt Prepare(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  return Stmt(s);
}

// Every byte of a text column, embedded NULs included.
std::string ColumnString(sqlite3_stmt* s, int col) {
  // The text is fetched before its length, because sqlite3_column_text may convert the value and
  // so change the byte count.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, col)))
              : std::string();
}

// Text of a bound string; an empty view may carry a null pointer, which SQLite would bind as NULL.
const char* TextOf(std::string_view v) {
  return v.data() ? v.data() : "";
}

// Opens the file and checks that it is a sound store of ours before anything is
// written to it, so that a foreign or damaged file is moved aside untouched.
class OpenCheck {
 public:
  explicit OpenCheck(const fs::path& path) : path_(path) {}

  // Good for one call, since the result is moved out.
  Opened Run() {
    if (Steps()) out_.status = OpenStatus::Ok;
    // Closes the connection on failure, so that Open can rename the file with no handle of ours on
    // it.
    if (out_.status != OpenStatus::Ok) out_.db.reset();
    return std::move(out_);
  }

 private:
  // Each step answers false after recording why in out_.
  bool Steps() {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Taken over before rc is tested: SQLite usually hands back a handle even when opening fails,
    // and it must be closed and holds the error text.
    out_.db.reset(raw);
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3* db = out_.db.get();
    sqlite3_extended_result_codes(db, 1);
    // Set before the first query, so the checks below also wait for a lock instead of failing at
    // once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite falls back to read-only access when a file is write-protected, so a successful open
    // does not prove that it can be written.
    if (sqlite3_db_readonly(db, "main") == 1)
      return Reject(OpenStatus::Unavailable, "the file is read-only");
    if (!Integrity()) return false;

    int64_t appId = 0, version = 0, objects = 0;
    if (!QueryInt("PRAGMA application_id", appId) || !QueryInt("PRAGMA user_version", version) ||
        !QueryInt("SELECT count(*) FROM sqlite_schema", objects))
      return false;
    // A new or empty file answers 0, 0, 0 and gets the schema. A foreign database with one table
    // but no ids has objects = 1 and is refused, as is our id with version 2.
    if (appId != kApplicationId || version != kSchemaVersion) {
      if (appId != 0 || version != 0 || objects != 0)
        return Reject(OpenStatus::Unusable,
                      "it holds another program's data or another version's settings");
      if (!CreateSchema()) return false;
    }
    // The layout is compared before the switch to WAL, because that switch already writes to the
    // file.
    return TableMatches() && Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") &&
           Load();
  }

  bool Reject(OpenStatus status, std::string reason) {
    out_.status = status;
    out_.reason = std::move(reason);
    return false;
  }

  // Sorts an error by its code: damage makes the file Unusable, which lets Open move it aside, and
  // anything else makes it Unavailable.
  bool Fail(int rc) {
    return Reject(Damaged(rc) ? OpenStatus::Unusable : OpenStatus::Unavailable,
                  out_.db ? sqlite3_errmsg(out_.db.get()) : sqlite3_errstr(rc));
  }

  // SQLITE_ROW and SQLITE_DONE are the successful answers of sqlite3_step, so they pass along with
  // SQLITE_OK.
  bool Check(int rc) {
    return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW ? true : Fail(rc);
  }

  bool Exec(const char* sql) {
    return Check(sqlite3_exec(out_.db.get(), sql, nullptr, nullptr, nullptr));
  }

  // Reads the first column of the first row; a query without rows gives 0. On failure value is
  // left as it was.
  bool QueryInt(const char* sql, int64_t& value) {
    int rc = 0;
    Stmt s = Prepare(out_.db.get(), sql, rc);
    if (!Check(rc)) return false;
    rc = sqlite3_step(s.get());
    if (!Check(rc)) return false;
    value = rc == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
    return true;
  }

  // A sound database answers with the single row "ok"; otherwise the rows describe problems, and
  // the first one becomes the logged reason.
  bool Integrity() {
    int rc = 0;
    Stmt s = Prepare(out_.db.get(), "PRAGMA integrity_check", rc);
    if (!Check(rc)) return false;
    rc = sqlite3_step(s.get());
    if (!Check(rc)) return false;
    const std::string verdict = rc == SQLITE_ROW ? ColumnString(s.get(), 0) : "no verdict";
    return verdict == "ok" || Reject(OpenStatus::Unusable, "integrity check: " + verdict);
  }

  // The table and both header numbers are committed together, so a process killed halfway leaves a
  // file that still reads as 0, 0, 0 and is set up at the next open. BEGIN IMMEDIATE takes the
  // write lock at the start.
  bool CreateSchema() {
    const std::string header = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                               "; PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (!Exec("BEGIN IMMEDIATE")) return false;
    if (Exec(kCreateTable) && Exec(header.c_str()) && Exec("COMMIT")) return true;
    // Called directly and not through Exec, so that a failing ROLLBACK cannot replace the reason
    // already recorded.
    sqlite3_exec(out_.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

  // Requires exactly the columns of kColumns in that order. A missing table yields no rows and
  // ends with n = 0; a third column stops the loop while rc is still SQLITE_ROW. Both are refused.
  bool TableMatches() {
    struct Column {
      const char* name;
      const char* type;
      int notNull;
      int pk;
    };
    static constexpr Column kColumns[] = {{"key", "TEXT", 1, 1}, {"value", "ANY", 1, 0}};
    int rc = 0;
    Stmt s = Prepare(
        out_.db.get(),
        "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid", rc);
    if (!Check(rc)) return false;
    size_t n = 0;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      const bool same = n < std::size(kColumns) && ColumnString(s.get(), 0) == kColumns[n].name &&
                        ColumnString(s.get(), 1) == kColumns[n].type &&
                        sqlite3_column_int(s.get(), 2) == kColumns[n].notNull &&
                        sqlite3_column_int(s.get(), 3) == kColumns[n].pk;
      if (!same) break;
      ++n;
    }
    if (rc != SQLITE_ROW && !Check(rc)) return false;
    if (rc == SQLITE_DONE && n == std::size(kColumns)) return true;
    return Reject(OpenStatus::Unusable, "its settings table has another layout");
  }

  // Fills the map that later answers the reads. A float comes back unchanged, since it was widened
  // to double for storage and narrowing undoes that exactly.
  bool Load() {
    int rc = 0;
    Stmt s = Prepare(out_.db.get(), "SELECT key, value FROM prefs", rc);
    if (!Check(rc)) return false;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      std::string key = ColumnString(s.get(), 0);
      switch (sqlite3_column_type(s.get(), 1)) {
        case SQLITE_INTEGER: {
          const int64_t v = sqlite3_column_int64(s.get(), 1);
          // A cast without the range test would change the value: 2147483648 is one above
          // INT32_MAX and would become -2147483648.
          if (v >= INT32_MIN && v <= INT32_MAX) out_.entries[key] = static_cast<int32_t>(v);
          break;
        }
        case SQLITE_FLOAT:
          out_.entries[key] = static_cast<float>(sqlite3_column_double(s.get(), 1));
          break;
        case SQLITE_TEXT:
          out_.entries[key] = ColumnString(s.get(), 1);
          break;
        default:  // only another writer leaves blobs or wide ints; such keys read as missing
          break;
      }
    }
    return Check(rc);
  }

  // Held by reference, so the path must outlive the check.
  const fs::path& path_;
  Opened out_;
};

// Uses += because / would add a separator: "prefs.db" with "-wal" gives "prefs.db-wal", the name
// SQLite uses for the log.
fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
  fs::path r = p;
  r += suffix;
  return r;
}

// Renames the store and its log aside; answers the new name, or nullopt with `error` set.
std::optional<fs::path> MoveAside(const fs::path& path, std::string& error) {
  std::error_code ec;
  fs::path target;
  // Takes the first number free for both the store and its log: with "prefs.db.corrupt-1" present,
  // the store becomes "prefs.db.corrupt-2". The log gets the same stem, so the pair still belongs
  // together.
  for (int n = 1;; ++n) {
    target = WithSuffix(path, ".corrupt-" + std::to_string(n));
    if (!fs::exists(target, ec) && !fs::exists(WithSuffix(target, "-wal"), ec)) break;
  }
  // The main file goes first: if this fails, nothing has been moved yet.
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  // A log left beside a fresh file would be replayed into it.
  for (const char* side : {"-wal", "-journal"}) {
    const fs::path from = WithSuffix(path, side);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, WithSuffix(target, side), ec);
    // A log that cannot be renamed is deleted instead. If that fails too, the caller must not
    // create a fresh file beside it, so the move counts as failed.
    if (ec && !fs::remove(from, ec)) {
      error = "cannot move " + from.string() + ": " + ec.message();
      return std::nullopt;
    }
  }
  // The -shm file is only an index into the log that SQLite rebuilds, so it is dropped and a
  // failure here is ignored.
  fs::remove(WithSuffix(path, "-shm"), ec);
  return target;
}

}  // namespace

// The entries are what the getters see, and the file follows them. A null db means memory only;
// log is null only for InMemory without a log. The statements are declared after db so that they
// are destroyed before it.
struct Prefs::Impl {
  Log* log = nullptr;
  fs::path path;
  Db db;
  Stmt upsert, erase, eraseAll;
  Entries entries;
  bool unsaved = false;  // the file misses some change that memory holds
  bool failing = false;  // a write failure was logged and none succeeded since

  // Stops at the first statement that fails, which leaves that error on the connection for Open to
  // report.
  bool Prepared() {
    int rc = 0;
    upsert = Prepare(db.get(),
                     "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     rc);
    if (rc == SQLITE_OK) erase = Prepare(db.get(), "DELETE FROM prefs WHERE key = ?1", rc);
    if (rc == SQLITE_OK) eraseAll = Prepare(db.get(), "DELETE FROM prefs", rc);
    return rc == SQLITE_OK;
  }

  // Changes the map before the file, so a reader sees the new value even when the write fails.
  void Put(std::string_view key, Stored value) {
    auto it = entries.find(key);
    if (it == entries.end())
      it = entries.emplace(std::string(key), std::move(value)).first;
    else
      it->second = std::move(value);
    if (!db) return;
    // A single upsert would leave the earlier missed changes out of the file, so the whole table
    // is rewritten instead.
    if (unsaved) {
      Flush();
      return;
    }
    Written(StepUpsert(it->first, it->second));
  }

  // A key that is absent from the map costs no file access, even while changes are pending.
  void Remove(std::string_view key) {
    auto it = entries.find(key);
    if (it == entries.end()) return;
    entries.erase(it);
    if (!db) return;
    if (unsaved) {
      Flush();
      return;
    }
    sqlite3_stmt* s = erase.get();
    sqlite3_bind_text(s, 1, TextOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
    Written(Finish(s));
  }

  void RemoveAll() {
    entries.clear();
    if (!db) return;
    if (unsaved) {
      Flush();
      return;
    }
    Written(Finish(eraseAll.get()));
  }

  // Rewrites the whole table from memory in one transaction.
  void Flush() {
    sqlite3* d = db.get();
    int rc = sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // Deleting all rows first also carries over removals that failed earlier, which upserts alone
    // would leave behind. The transaction keeps the old rows if a later step fails.
    if (rc == SQLITE_OK) rc = Finish(eraseAll.get());
    for (auto it = entries.begin(); rc == SQLITE_OK && it != entries.end(); ++it)
      rc = StepUpsert(it->first, it->second);
    if (rc == SQLITE_OK) rc = sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    // Some errors make SQLite roll back by itself, and a failed BEGIN opens nothing. Autocommit is
    // off only while a transaction is still open, for example after a COMMIT that met a lock.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(d))
      sqlite3_exec(d, "ROLLBACK", nullptr, nullptr, nullptr);
    Written(rc);
  }

  // SQLITE_STATIC makes SQLite use the caller's bytes without copying. That holds because Finish
  // runs the statement and drops the bindings before key and value can go away.
  int StepUpsert(const std::string& key, const Stored& value) {
    sqlite3_stmt* s = upsert.get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int32_t>(&value))
      sqlite3_bind_int64(s, 2, *i);
    else if (const auto* f = std::get_if<float>(&value))
      sqlite3_bind_double(s, 2, static_cast<double>(*f));
    else {
      const auto& str = std::get<std::string>(value);
      sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    return Finish(s);
  }

  // Runs a one-shot statement and readies it for the next use; SQLITE_OK when it completed.
  int Finish(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    // Without the reset the statement could not be bound again, and it might keep its lock on the
    // database.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Logs the first failure of a streak and the first success after it, so a disk that stays full
  // does not fill the log with one line per change.
  void Written(int rc) {
    if (rc == SQLITE_OK) {
      if (failing && log) log->Info("Prefs: settings written to " + path.string() + " again");
      unsaved = failing = false;
      return;
    }
    unsaved = true;
    if (!failing && log) {
      // The text comes from rc alone, because a ROLLBACK in Flush may have replaced the
      // connection's own message.
      log->Error("Prefs: cannot write " + path.string() + " (" + sqlite3_errstr(rc) +
                 "); changes are kept in memory until a later write or Save succeeds");
    }
    failing = true;
  }
};

Prefs::Prefs(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares; the same goes for the move members.
Prefs::~Prefs() = default;

Prefs Prefs::InMemory() {
  return Prefs(std::make_unique<Impl>());
}

Prefs Prefs::InMemory(Log& log) {
  auto impl = std::make_unique<Impl>();
  impl->log = &log;
  return Prefs(std::move(impl));
}

Prefs Prefs::Open(const fs::path& path, Log& log) {
  const std::string name = path.string();
  if (path.empty()) {
    log.Error("Prefs: no settings file given; settings are kept in memory only this session");
    return InMemory(log);
  }
  Opened opened = OpenCheck(path).Run();
  if (opened.status == OpenStatus::Unusable) {
    std::string error;
    const std::optional<fs::path> moved = MoveAside(path, error);
    if (!moved) {
      log.Error("Prefs: settings file " + name + " is not usable (" + opened.reason +
                ") and cannot be moved aside (" + error +
                "); settings are kept in memory only this session");
      return InMemory(log);
    }
    log.Warning("Prefs: settings file " + name + " is not usable (" + opened.reason +
                "); moved it to " + moved->string() + " and started a fresh store");
    // The second try should find no file and create one. A failure now falls through to memory
    // only, without another move.
    opened = OpenCheck(path).Run();
  }
  if (opened.status != OpenStatus::Ok) {
    log.Error("Prefs: cannot use settings file " + name + " (" + opened.reason +
              "); settings are kept in memory only this session");
    return InMemory(log);
  }

  auto impl = std::make_unique<Impl>();
  impl->log = &log;
  impl->path = path;
  impl->db = std::move(opened.db);
  impl->entries = std::move(opened.entries);
  if (!impl->Prepared()) {
    log.Error("Prefs: cannot use settings file " + name + " (" + sqlite3_errmsg(impl->db.get()) +
              "); settings are kept in memory only this session");
    // Without a connection and path the store reports itself as memory only, yet the entries
    // already loaded stay readable.
    impl->db.reset();
    impl->path.clear();
  }
  return Prefs(std::move(impl));
}

Prefs Prefs::OpenDefault(Log& log) {
  const fs::path dir = DataDir(log);
  if (dir.empty()) {
    log.Error("Prefs: no data folder; settings are kept in memory only this session");
    return InMemory(log);
  }
  return Open(dir / kFileName, log);
}

// Types are not converted: after SetFloat("volume", 1), GetInt("volume", 7) answers 7.
int32_t Prefs::GetInt(std::string_view key, int32_t fallback) const {
  auto it = impl_->entries.find(key);
  if (it == impl_->entries.end()) return fallback;
  const auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
  auto it = impl_->entries.find(key);
  if (it == impl_->entries.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
  auto it = impl_->entries.find(key);
  const std::string* v =
      it == impl_->entries.end() ? nullptr : std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

// Ignores the type, so it can be true for a key whose getter answers the fallback.
bool Prefs::HasKey(std::string_view key) const {
  return impl_->entries.contains(key);
}

void Prefs::SetInt(std::string_view key, int32_t value) {
  impl_->Put(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
  // SQLite stores NaN as NULL, which the NOT NULL column rejects. Kept in the map, it would also
  // make each later Flush fail.
  if (std::isnan(value)) {
    if (impl_->log)
      impl_->log->Error("Prefs: refused NaN for float setting \"" + std::string(key) + "\"");
    return;
  }
  impl_->Put(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  impl_->Put(key, std::string(value));
}

void Prefs::DeleteKey(std::string_view key) {
  impl_->Remove(key);
}

void Prefs::DeleteAll() {
  impl_->RemoveAll();
}

// Flush reports through Written, so unsaved tells afterwards whether the rewrite succeeded.
bool Prefs::Save() {
  if (!impl_->db) return true;
  if (impl_->unsaved) impl_->Flush();
  return !impl_->unsaved;
}

bool Prefs::persistent() const {
  return impl_->db != nullptr;
}

const fs::path& Prefs::path() const {
  return impl_->path;
}

}  // namespace hollow
