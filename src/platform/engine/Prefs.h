#pragma once
// Stored settings of this device: ints, floats and strings by key, in one SQLite
// file. Every write is its own transaction and is on disk when it returns, so a
// crash or kill leaves each key with one whole value. Reads are answered from
// memory. Nothing here throws; trouble with the file is logged and the settings
// go on in memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace hollow {

class Prefs {
 public:
  /// File name of the store inside the data folder.
  static constexpr const char* kFileName = "prefs.db";

  /// Opens or creates the store at `path`. A file that is not a usable store (not a database,
  /// damaged, another schema) is renamed to "<path>.corrupt-<n>" with a warning and a fresh store
  /// starts; when the file cannot be opened or written at all, an error is logged and the settings
  /// live in memory only. `log` must outlive the Prefs.
  static Prefs Open(const std::filesystem::path& path, Log& log);
  /// The store in the data folder (see DataDir); in memory when there is no data folder.
  static Prefs OpenDefault(Log& log);
  /// A store that lives in memory only and logs nowhere.
  static Prefs InMemory();
  /// A store that lives in memory only; `log` must outlive the Prefs.
  static Prefs InMemory(Log& log);

  /// A moved-from Prefs may only be assigned to or destroyed.
  Prefs(Prefs&&) noexcept;
  Prefs& operator=(Prefs&&) noexcept;
  ~Prefs();

  /// The int stored under `key`; `fallback` when the key is missing or holds another type.
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  /// The float stored under `key`; `fallback` when the key is missing or holds another type.
  float GetFloat(std::string_view key, float fallback = 0) const;
  /// The string stored under `key`; `fallback` when the key is missing or holds another type.
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;

  /// Stores `value` under `key`, replacing a value of any type. Keys are compared byte for byte.
  void SetInt(std::string_view key, int32_t value);
  /// As SetInt; a NaN is refused with a logged error and the key is left as it was.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Writes whatever an earlier write could not put on disk (the file was locked or full).
  /// Cheap when nothing is pending. True when the file holds every setting (always for memory).
  bool Save();

  /// True when the settings are kept in a file.
  bool persistent() const;
  /// The file, or empty when in memory.
  const std::filesystem::path& path() const;

 private:
  struct Impl;
  explicit Prefs(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hollow
