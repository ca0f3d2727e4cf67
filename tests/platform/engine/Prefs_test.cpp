/*
 * Checks that the settings store keeps typed values exactly and copes with reopening, killed
 * writers, damaged files, locked files and unusable folders, and that the data and content folders
 * are looked for in the right order. The PrefsStoreTest cases run once on a memory store and once
 * on a file store, where Reopen makes the answers come from disk. The PrefsFileTest cases get just
 * a folder and a log, and prepare, open and spoil the file themselves. Log entries are checked
 * along with the values, since a warning too many or too few is a failure as well. Folder lookups
 * mostly get their environment from a lambda, so the process's own variables stay out of it.
 */
#include "platform/engine/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <variant>

#include "platform/engine/DataDir.h"

namespace hollow {
namespace {

namespace fs = std::filesystem;

// Owns a fresh directory and removes it with its contents at the end. If mkdtemp fails, path_
// stays empty.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "hollow-prefs-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // Gives the owner full rights back first, as a folder without write permission could not be
    // emptied. Both calls report through ec, so a failed cleanup does not throw out of the
    // destructor.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed before the function returns and the
// next step can open it.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

bool HasLevel(const Log& log, LogLevel level) {
  for (const auto& e : log.entries())
    if (e.level == level) return true;
  return false;
}

std::string Dump(const Log& log) {
  std::string all;
  for (const auto& e : log.entries()) all += std::string(LevelName(e.level)) + ": " + e.text + "\n";
  return all;
}

// A raw connection for arranging files the way other programs would leave them.
void RunSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT leaves only this helper; the calling test goes on with a recorded failure.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // sqlite3_exec allocates the message, and the caller has to free it. Freeing null does nothing,
  // so success needs no branch.
  sqlite3_free(err);
  sqlite3_close(db);
}

// The same behaviour is asked of a memory store and of a file store read back after a reopen.
enum class Store { Memory, File };

// GoogleTest finds this by its name and prints the parameter with it in failure messages.
void PrintTo(Store s, std::ostream* os) {
  *os << (s == Store::Memory ? "Memory" : "File");
}

// The memory run keeps the store that the member initializer made; the file run replaces it in
// SetUp.
class PrefsStoreTest : public ::testing::TestWithParam<Store> {
 protected:
  void SetUp() override {
    if (GetParam() == Store::File) {
      prefs = Prefs::Open(dir.path() / "prefs.db", log);
      ASSERT_TRUE(prefs.persistent()) << Dump(log);
    }
  }
  // Does nothing for the memory store, so the checks after it run against the same object there,
  // and against what reached the disk in the file run.
  void Reopen() {
    if (GetParam() != Store::File) return;
    // In one assignment the right side would be opened while the old store still held the file,
    // and the reopen would prove less.
    prefs = Prefs::InMemory();  // closes the file first
    prefs = Prefs::Open(dir.path() / "prefs.db", log);
    ASSERT_TRUE(prefs.persistent()) << Dump(log);
  }
  // Only warnings count, so the NaN test may leave its log line behind. A file moved aside as
  // damaged would fail any test here, because that is reported as a warning.
  void TearDown() override { EXPECT_FALSE(HasLevel(log, LogLevel::Warning)) << Dump(log); }

  // The folder is declared first and so destroyed last, after prefs has closed its file in it.
  TempDir dir;
  Log log;
  Prefs prefs = Prefs::InMemory(log);
};

INSTANTIATE_TEST_SUITE_P(Stores, PrefsStoreTest, ::testing::Values(Store::Memory, Store::File),
                         [](const auto& info) {
                           return info.param == Store::Memory ? "Memory" : "File";
                         });

using Written = std::variant<int32_t, float, std::string>;

TEST_P(PrefsStoreTest, EachTypeReadsBackAndOtherTypesAnswerTheirDefault) {
  // The values sit at the edges of their types. 1e-38f lies below the smallest normal float, so
  // subnormals must survive too, and the explicit length 3 keeps the NUL and the "b" after it in
  // the string.
  const std::map<std::string, Written> table = {
      {"zero", int32_t{0}},
      {"Money", int32_t{1250}},
      {"negative", int32_t{-1}},
      {"min", int32_t{INT32_MIN}},
      {"max", int32_t{INT32_MAX}},
      {"Sens", 250.0f},  // a whole float must stay a float
      {"musicVolume", -80.0f},
      {"tenth", 0.1f},
      {"tiny", 1e-38f},
      {"huge", std::numeric_limits<float>::infinity()},
      {"PlayerName", std::string("Ayşe")},
      {"empty", std::string()},
      {"digits", std::string("123")},  // text that looks like a number stays text
      {"decimal", std::string("1.5")},
      {"nul", std::string("a\0b", 3)},
      {"long", std::string(100000, 'x')},
  };
  for (const auto& [key, value] : table) {
    if (auto* i = std::get_if<int32_t>(&value)) prefs.SetInt(key, *i);
    if (auto* f = std::get_if<float>(&value)) prefs.SetFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&value)) prefs.SetString(key, *s);
  }
  // The first pass reads back from the store that took the writes, the second from the reopened
  // one.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [key, value] : table) {
      SCOPED_TRACE(key + (pass ? " after reopen" : ""));
      EXPECT_TRUE(prefs.HasKey(key));
      auto* i = std::get_if<int32_t>(&value);
      auto* f = std::get_if<float>(&value);
      auto* s = std::get_if<std::string>(&value);
      EXPECT_EQ(prefs.GetInt(key, -7), i ? *i : -7);
      EXPECT_EQ(prefs.GetFloat(key, -7.5f), f ? *f : -7.5f);
      EXPECT_EQ(prefs.GetString(key, "fallback"), s ? *s : "fallback");
    }
    Reopen();
  }
}

TEST_P(PrefsStoreTest, MissingKeysAnswerTheGivenOrZeroDefault) {
  EXPECT_FALSE(prefs.HasKey("Coin"));
  EXPECT_EQ(prefs.GetInt("Coin"), 0);
  EXPECT_EQ(prefs.GetInt("Coin", 100), 100);
  EXPECT_EQ(prefs.GetFloat("Sens"), 0.0f);
  EXPECT_EQ(prefs.GetFloat("Sens", 250), 250.0f);
  EXPECT_EQ(prefs.GetString("PlayerName"), "");
  EXPECT_EQ(prefs.GetString("PlayerName", "Guest"), "Guest");
}

// A write of another type replaces the old value instead of standing beside it. After 1 and then
// "On", GetInt answers its default -1, neither the old 1 nor a conversion.
TEST_P(PrefsStoreTest, AKeyHoldsOnlyItsLatestValueAndType) {
  prefs.SetInt("vSync", 1);
  prefs.SetString("vSync", "On");
  prefs.SetFloat("aniso", 2);
  prefs.SetInt("aniso", 16);
  Reopen();
  EXPECT_EQ(prefs.GetInt("vSync", -1), -1);
  EXPECT_EQ(prefs.GetString("vSync"), "On");
  EXPECT_EQ(prefs.GetFloat("aniso", -1), -1.0f);
  EXPECT_EQ(prefs.GetInt("aniso"), 16);
}

TEST_P(PrefsStoreTest, DeletedKeysStayDeleted) {
  prefs.SetInt("AdTime", 2);
  prefs.SetInt("startButton", 1);
  prefs.SetString("lastLevel", "Hospital");
  prefs.DeleteKey("AdTime");
  // Deleting a key that was never set must stay quiet, as TearDown fails on a warning.
  prefs.DeleteKey("neverSet");
  Reopen();
  EXPECT_FALSE(prefs.HasKey("AdTime"));
  EXPECT_EQ(prefs.GetInt("AdTime", 5), 5);
  EXPECT_TRUE(prefs.HasKey("startButton"));

  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("startButton"));
  // Written straight after DeleteAll and before the reopen, so the order of the two has to hold on
  // disk as well: the old keys stay gone and Money is 3.
  prefs.SetInt("Money", 3);
  Reopen();
  EXPECT_FALSE(prefs.HasKey("startButton"));
  EXPECT_FALSE(prefs.HasKey("lastLevel"));
  EXPECT_EQ(prefs.GetInt("Money"), 3);
}

// The keys differ only in letter case, in the dotted and dotless i, or in a space. Each holds its
// own index, so if two of them were treated as equal, the earlier one would answer with the later
// one's number.
TEST_P(PrefsStoreTest, KeysAreComparedByteForByte) {
  const std::vector<std::string> keys = {"MUSİC",     "MUSIC",     "music",     "MUSıC",
                                         "SKİNGhost", "SKINGhost", "SKİNghost", "SKİN Ghost",
                                         "Sens",      "Sens "};
  for (size_t i = 0; i < keys.size(); ++i) prefs.SetInt(keys[i], static_cast<int32_t>(i));
  Reopen();
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(prefs.GetInt(keys[i], -1), static_cast<int32_t>(i)) << keys[i];
  EXPECT_FALSE(prefs.HasKey("MUSiC"));
}

// Keys and values full of quotes, SQL, wildcards and a NUL must come back unchanged. Each value
// repeats its key, so a value that lands under another key shows up.
TEST_P(PrefsStoreTest, QuotesAndSqlInKeysAndValuesAreStoredVerbatim) {
  const std::vector<std::string> keys = {"it's",
                                         "\"quoted\"",
                                         "x'); DROP TABLE prefs; --",
                                         "' OR '1'='1",
                                         "?1",
                                         "%_*",
                                         "",
                                         std::string("a\0b", 3),
                                         "SKİN'; DELETE FROM prefs WHERE '1'='1"};
  // Would be missing at the end if SQL text from one of the keys or values had run against the
  // table.
  prefs.SetInt("sentinel", 42);
  for (const auto& k : keys) prefs.SetString(k, "v:" + k);
  prefs.SetString("value", "'); DROP TABLE prefs; --");
  Reopen();
  for (const auto& k : keys) EXPECT_EQ(prefs.GetString(k), "v:" + k) << k;
  EXPECT_EQ(prefs.GetString("value"), "'); DROP TABLE prefs; --");
  EXPECT_EQ(prefs.GetInt("sentinel"), 42);
  EXPECT_FALSE(prefs.HasKey("a")) << "a key must not end at an embedded NUL";
  // Deletion has to take the whole three-byte key too, and leave the others alone.
  prefs.DeleteKey(std::string("a\0b", 3));
  Reopen();
  EXPECT_FALSE(prefs.HasKey(std::string("a\0b", 3)));
  EXPECT_TRUE(prefs.HasKey("it's"));
}

// The refused write leaves the earlier 300 in place, and Save still succeeds, so nothing of the
// NaN is left waiting to be written.
TEST_P(PrefsStoreTest, NaNIsRefusedWithAnError) {
  prefs.SetFloat("Sens", 300);
  prefs.SetFloat("Sens", std::nanf(""));
  EXPECT_TRUE(log.Contains("NaN")) << Dump(log);
  EXPECT_TRUE(prefs.Save());
  Reopen();
  EXPECT_EQ(prefs.GetFloat("Sens"), 300.0f);
}

// Opens nothing by itself, so that a test can put the file into any state before the first Open.
class PrefsFileTest : public ::testing::Test {
 protected:
  fs::path File() const { return dir.path() / "prefs.db"; }
  TempDir dir;
  Log log;
};

// A child process writes without end until it is killed, and the parent then opens the same file.
// Whatever the moment of the kill, every key must hold one complete value. The delay grows with
// the round, from 0 to 4900 microseconds, to hit different points of a write.
TEST_F(PrefsFileTest, KilledWriterLeavesEveryKeyWithOneWholeValue) {
  constexpr int kKeys = 6;
  constexpr size_t kLength = 200000;  // spans many pages
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      Log childLog;
      Prefs p = Prefs::Open(File(), childLog);
      // The child is a copy of the whole test process. _exit ends it on the spot; returning would
      // run the fixture's cleanup and delete the folder that the parent is using.
      if (!p.persistent()) _exit(3);
      for (int i = 0;; ++i) {
        // Each value is a single letter repeated, and the number follows it: turn 7 writes 200000
        // times 'h' to s1, then 7 to n1.
        p.SetString("s" + std::to_string(i % kKeys), std::string(kLength, char('a' + i % 26)));
        p.SetInt("n" + std::to_string(i % kKeys), i);
        // By turn 12 all six keys have been written at least twice, so the parent may expect each
        // of them to exist.
        if (i == 2 * kKeys) {
          const char go = 1;
          if (write(ready[1], &go, 1) != 1) _exit(4);
        }
      }
    }
    // Without closing its own write end, the parent would wait forever in read if the child died
    // before sending its byte.
    close(ready[1]);
    char go = 0;
    const bool started = read(ready[0], &go, 1) == 1;
    close(ready[0]);
    usleep(static_cast<useconds_t>(700 * round));  // land somewhere inside a write
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // The asserts come after the kill and waitpid, so a failure here leaves no writer running. A
    // child that gave up with _exit was not ended by a signal and fails the second one.
    ASSERT_TRUE(started) << "the writer did not start";
    ASSERT_TRUE(WIFSIGNALED(status));

    Log after;
    Prefs p = Prefs::Open(File(), after);
    ASSERT_TRUE(p.persistent()) << Dump(after);
    // Recovering from the interrupted write has to happen without a log entry.
    EXPECT_TRUE(after.entries().empty()) << Dump(after);
    for (int k = 0; k < kKeys; ++k) {
      const std::string s = p.GetString("s" + std::to_string(k));
      ASSERT_EQ(s.size(), kLength) << "s" << k;
      // A value pieced together from two writes would contain a second letter.
      EXPECT_EQ(s.find_first_not_of(s[0]), std::string::npos) << "s" << k << " is mixed";
      // nk receives k, k + 6, k + 12 and so on, so anything below k, such as the default -1, was
      // never written to it.
      EXPECT_GE(p.GetInt("n" + std::to_string(k), -1), k) << "n" << k;
    }
    p.SetInt("after", round);
    // The new store is opened while the old one still holds the file, since the assignment comes
    // after the call. The number must therefore be visible to a second connection.
    p = Prefs::Open(File(), after);
    EXPECT_EQ(p.GetInt("after", -1), round);
  }
  // No round may have ended with the file taken for damaged and moved aside.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
}

// One way to spoil the file; `make` leaves it at the given path before the store first opens it.
struct Damage {
  const char* name;
  std::function<void(const fs::path&)> make;
};

// PrefsFileTest is a plain fixture, so the parameter has to be added through the separate
// interface.
class PrefsDamagedFileTest : public PrefsFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsDamagedFileTest, IsMovedAsideWithAWarningAndAFreshStoreStarts) {
  GetParam().make(File());
  // Read before Open, to compare with the copy set aside: the damaged file must be moved, not
  // changed.
  const std::string original = ReadBytes(File());

  Prefs p = Prefs::Open(File(), log);
  ASSERT_TRUE(p.persistent()) << Dump(log);
  ASSERT_EQ(log.entries().size(), 1u) << Dump(log);
  EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
  EXPECT_TRUE(log.Contains(File().string())) << Dump(log);
  const fs::path aside = dir.path() / "prefs.db.corrupt-1";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(ReadBytes(aside), original);
  EXPECT_FALSE(p.HasKey("Money"));

  p.SetInt("Money", 7);
  // From here on the log must stay empty, which shows that the fresh store is itself accepted at
  // the next start.
  log.Clear();
  p = Prefs::Open(File(), log);
  EXPECT_TRUE(log.entries().empty()) << Dump(log);
  EXPECT_EQ(p.GetInt("Money"), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrefsDamagedFileTest,
    ::testing::Values(Damage{"Garbage",
                             [](const fs::path& f) {
                               std::string junk;
                               // A fixed sequence beginning 0, 138, 25, so the junk is the same on
                               // every run.
                               for (int i = 0; i < 5000; ++i) junk += char(i * 7919 % 251);
                               WriteBytes(f, junk);
                             }},
                      Damage{"OtherProgramsDatabase",
                             [](const fs::path& f) {
                               // A perfectly valid database, so being readable by SQLite is not
                               // enough to be accepted.
                               RunSql(f,
                                      "CREATE TABLE scores (name TEXT, points INT); "
                                      "INSERT INTO scores VALUES ('a', 1);");
                             }},
                      Damage{"SameHeaderOtherTable",
                             [](const fs::path& f) {
                               // A table with the name prefs and these header numbers are not
                               // enough either.
                               RunSql(f,
                                      "CREATE TABLE prefs (key TEXT, value TEXT); "
                                      "PRAGMA application_id=1213156439; PRAGMA user_version=1;");
                             }},
                      Damage{"NewerVersion",
                             [](const fs::path& f) {
                               {
                                 // The store is made in the regular way and closed first; then
                                 // only its version number is changed, so that alone must lead to
                                 // the refusal.
                                 Log l;
                                 Prefs::Open(f, l).SetInt("Money", 1);
                               }
                               RunSql(f, "PRAGMA user_version=2;");
                             }},
                      Damage{"DamagedPage",
                             [](const fs::path& f) {
                               {
                                 // The block closes the store, so the pages are in the file before
                                 // its bytes are read below.
                                 Log l;
                                 Prefs p = Prefs::Open(f, l);
                                 for (int i = 0; i < 300; ++i)
                                   p.SetString("key" + std::to_string(i), std::string(100, 'v'));
                               }
                               std::string bytes = ReadBytes(f);
                               // SQLite keeps the page size at offsets 16 and 17 of the file, high
                               // byte first: 0x10 and 0x00 give 4096. The casts keep a byte above
                               // 127 from turning negative.
                               const size_t page = (static_cast<unsigned char>(bytes[16]) << 8) |
                                                   static_cast<unsigned char>(bytes[17]);
                               ASSERT_GE(bytes.size(), 3 * page);
                               // Overwrites the second page only, bytes 4096 to 8191 for that page
                               // size. The header in the first page stays intact, so the damage
                               // lies beyond it.
                               std::fill(bytes.begin() + page, bytes.begin() + 2 * page, '\xA5');
                               WriteBytes(f, bytes);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each store is closed by its own block before the file is overwritten. The second open finds
// corrupt-1 taken and must go on to corrupt-2.
TEST_F(PrefsFileTest, AnEarlierCopyAsideIsNeverOverwritten) {
  WriteBytes(File(), "first junk, long enough to be no database header at all......");
  { Prefs p = Prefs::Open(File(), log); }
  WriteBytes(File(), "second junk, also far from being a database header..........");
  { Prefs p = Prefs::Open(File(), log); }
  EXPECT_EQ(ReadBytes(dir.path() / "prefs.db.corrupt-1").substr(0, 5), "first");
  EXPECT_EQ(ReadBytes(dir.path() / "prefs.db.corrupt-2").substr(0, 6), "second");
  EXPECT_EQ(log.Count("moved it to"), 2u) << Dump(log);
}

TEST_F(PrefsFileTest, UnusableFolderLogsAnErrorAndKeepsSettingsInMemory) {
  WriteBytes(dir.path() / "plain-file", "x");
  // A plain file where a folder should be, and a folder that does not exist. Open has to fail on
  // the second one too, without creating it.
  std::vector<fs::path> places = {dir.path() / "plain-file" / "prefs.db",
                                  dir.path() / "missing" / "prefs.db"};
  if (geteuid() != 0) {  // permissions do not stop root
    fs::create_directory(dir.path() / "locked");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    places.push_back(dir.path() / "locked" / "prefs.db");
  }
  for (const fs::path& place : places) {
    SCOPED_TRACE(place.string());
    log.Clear();
    Prefs p = Prefs::Open(place, log);
    EXPECT_FALSE(p.persistent());
    ASSERT_EQ(log.entries().size(), 1u) << Dump(log);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains(place.string())) << Dump(log);
    p.SetString("PlayerName", "Deniz");
    EXPECT_EQ(p.GetString("PlayerName"), "Deniz");
    // Without a file there is nothing waiting to be written, so Save reports success.
    EXPECT_TRUE(p.Save());
    EXPECT_FALSE(fs::exists(place));
  }
}

// A second connection holds SQLite's write lock, which still allows reading. The store therefore
// opens as persistent, but its writes cannot reach the file until the lock is gone.
TEST_F(PrefsFileTest, WritesBlockedByAnotherWriterAreKeptAndSavedLater) {
  { Prefs::Open(File(), log).SetInt("Money", 1); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  Prefs p = Prefs::Open(File(), log);
  ASSERT_TRUE(p.persistent()) << Dump(log);
  p.SetInt("Money", 2);
  p.SetString("PlayerName", "Ece");
  // Two writes are blocked but only one line is logged, so a long lock does not fill the log.
  EXPECT_EQ(log.Count("cannot write"), 1u) << Dump(log);
  // The file still holds 1; the answer is the newer value kept in memory.
  EXPECT_EQ(p.GetInt("Money"), 2);
  EXPECT_FALSE(p.Save());

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(p.Save());
  // The first Save writes what was waiting, and a second one with nothing left must succeed as
  // well.
  EXPECT_TRUE(p.Save());
  p = Prefs::Open(File(), log);
  EXPECT_EQ(p.GetInt("Money"), 2);
  EXPECT_EQ(p.GetString("PlayerName"), "Ece");
}

TEST(DataDirTest, FollowsTheEnvironmentAndCreatesTheFolder) {
  TempDir tmp;
  const std::string root = tmp.path().string();
  // An empty `expected` stands for failure: no folder, and an error in the log.
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string expected;
  };
  const Case cases[] = {
      {"own variable first",
       {{"HOLLOW_DATA_DIR", root + "/own"}, {"XDG_DATA_HOME", root + "/xdg"}, {"HOME", root}},
       root + "/own"},
      {"XDG next", {{"XDG_DATA_HOME", root + "/xdg"}, {"HOME", root}}, root + "/xdg/hollow"},
      {"empty counts as unset",
       {{"HOLLOW_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", root + "/h1"}},
       root + "/h1/.local/share/hollow"},
      {"relative XDG ignored",
       {{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", root + "/h2"}},
       root + "/h2/.local/share/hollow"},
      {"nothing set", {}, ""},
      {"cannot create", {{"HOLLOW_DATA_DIR", root + "/file/below"}}, ""},
  };
  // A plain file at root/file makes "file/below" impossible to create, even for root.
  WriteBytes(tmp.path() / "file", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    // Stands in for getenv: null means unset, while a variable set to "" gives a pointer to an
    // empty string, and both must be passed over. The pointers stay valid because the table
    // outlives the call.
    const fs::path dir = DataDir(
        [&](const char* name) {
          auto it = c.env.find(name);
          return it == c.env.end() ? nullptr : it->second.c_str();
        },
        log);
    EXPECT_EQ(dir.string(), c.expected);
    if (c.expected.empty()) {
      EXPECT_TRUE(HasLevel(log, LogLevel::Error)) << Dump(log);
    } else {
      EXPECT_TRUE(fs::is_directory(dir));
      EXPECT_TRUE(log.entries().empty()) << Dump(log);
    }
  }
}

TEST(DataDirTest, DefaultStoreLivesInTheDataFolder) {
  TempDir tmp;
  const char* before = std::getenv("HOLLOW_DATA_DIR");
  // The value is copied, as the pointer from getenv may no longer be good after setenv. With
  // nothing set before, the variable is removed again at the end instead of being left empty.
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  setenv("HOLLOW_DATA_DIR", (tmp.path() / "data").c_str(), 1);
  Log log;
  {
    Prefs p = Prefs::OpenDefault(log);
    p.SetInt("Coin", 5);
    EXPECT_EQ(p.path(), tmp.path() / "data" / Prefs::kFileName);
  }
  if (saved)
    setenv("HOLLOW_DATA_DIR", saved->c_str(), 1);
  else
    unsetenv("HOLLOW_DATA_DIR");
  // Opened by its full path with the variable already restored, so the number can only come from
  // the file in the temporary folder.
  EXPECT_EQ(Prefs::Open(tmp.path() / "data" / Prefs::kFileName, log).GetInt("Coin"), 5);
  EXPECT_TRUE(log.entries().empty()) << Dump(log);
}

// The content folder from the program's place: installed, in the build tree, or the
// environment's override; a folder counts only with its build list in it.
TEST(ContentDirTest, IsFoundBesideTheProgramOrWhereTheEnvironmentSays) {
  TempDir tmp;
  const fs::path root = tmp.path();
  for (const char* dir : {"prefix/bin", "prefix/share/hollow/content", "build/content", "elsewhere",
                          "bare/bin", "bare/share/hollow/content"})
    fs::create_directories(root / dir);
  // "bare" is left out on purpose: its content folder exists but has no scenes.json, and must be
  // refused both as an override and beside the program.
  for (const char* list : {"prefix/share/hollow/content", "build/content", "elsewhere"})
    WriteBytes(root / list / "scenes.json", "{}");
  struct Case {
    const char* name;
    std::string env;  // HOLLOW_CONTENT_DIR; empty: unset
    fs::path program;
    std::string expected;  // empty: none, with `error` containing `why`
    std::string why;
  };
  // The program paths are never created as files, so the answer comes from the path alone:
  // prefix/bin/hollow leads to prefix/share/hollow/content, and build/hollow to build/content.
  const Case cases[] = {
      {"installed", "", root / "prefix/bin/hollow",
       (root / "prefix/share/hollow/content").string()},
      {"build tree", "", root / "build/hollow", (root / "build/content").string()},
      {"override", (root / "elsewhere").string(), root / "prefix/bin/hollow",
       (root / "elsewhere").string()},
      {"override without a build list", (root / "bare").string(), root / "prefix/bin/hollow", "",
       "HOLLOW_CONTENT_DIR is " + (root / "bare").string() + ", which holds no scenes.json"},
      {"installed folder without a build list", "", root / "bare/bin/hollow", "",
       "no content folder beside " + (root / "bare/bin/hollow").string() + " (looked for " +
           (root / "bare/share/hollow/content").string() + " and "},
      {"program unknown", "", fs::path(), "", "set HOLLOW_CONTENT_DIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // An empty `env` is given back as null, which makes the variable unset rather than set to
    // nothing.
    const fs::path dir = ContentDir(
        [&](const char* name) {
          return std::string(name) == "HOLLOW_CONTENT_DIR" && !c.env.empty() ? c.env.c_str()
                                                                             : nullptr;
        },
        c.program, error);
    EXPECT_EQ(dir.string(), c.expected);
    if (c.expected.empty()) {
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
}

// This very test program runs in the build tree and finds the sources' content there.
TEST(ContentDirTest, TheRunningProgramFindsTheGamesContent) {
  const char* before = std::getenv("HOLLOW_CONTENT_DIR");
  // An override in the environment would answer in place of the build tree, and the test would
  // show nothing.
  if (before && *before) GTEST_SKIP() << "HOLLOW_CONTENT_DIR is set";
  std::string error;
  const fs::path dir = ContentDir(error);
  ASSERT_FALSE(dir.empty()) << error;
  // HOLLOW_CONTENT_DIR is a macro here, not the variable. fs::equivalent compares the folders
  // themselves, so another spelling or a link to the same place passes.
  EXPECT_TRUE(fs::equivalent(dir, HOLLOW_CONTENT_DIR)) << dir;
}

}  // namespace
}  // namespace hollow
