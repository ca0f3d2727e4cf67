/*
 * Keeps a bounded history of log entries that can be searched by substring, and passes each new
 * entry to the sink if one is set.
 */
#include "platform/engine/Log.h"

namespace hollow {

void Log::Write(LogLevel level, std::string text) {
  // Dropping the oldest before adding keeps the size from passing kMaxEntries.
  if (entries_.size() >= kMaxEntries) entries_.pop_front();
  entries_.push_back({level, std::move(text)});
  if (sink_) sink_(entries_.back());
}

bool Log::Contains(std::string_view needle) const {
  for (const auto& e : entries_)
    if (e.text.find(needle) != std::string::npos) return true;
  return false;
}

size_t Log::Count(std::string_view needle) const {
  // Counts entries, not occurrences: a text holding the needle twice adds one.
  size_t n = 0;
  for (const auto& e : entries_)
    if (e.text.find(needle) != std::string::npos) ++n;
  return n;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace hollow
