#pragma once
// The debug log of one World: entries kept for tests to read, and an optional
// sink (the apps print to stderr).

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace hollow {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
  void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
  void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
  void Write(LogLevel level, std::string text);

  /// Entries in writing order; the oldest are dropped beyond `kMaxEntries`.
  const std::deque<LogEntry>& entries() const { return entries_; }
  /// True when some entry's text contains `needle`.
  bool Contains(std::string_view needle) const;
  /// Number of entries whose text contains `needle`.
  size_t Count(std::string_view needle) const;
  void Clear() { entries_.clear(); }
  void SetSink(Sink sink) { sink_ = std::move(sink); }

  static constexpr size_t kMaxEntries = 100000;

 private:
  std::deque<LogEntry> entries_;
  Sink sink_;
};

/// "info", "warning" or "error".
const char* LevelName(LogLevel level);

}  // namespace hollow
