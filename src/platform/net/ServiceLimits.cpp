/*
 * Sets the fields of ServiceLimits from text through one table, kLimits, that ties a name to a
 * member and its range. SetLimit does the checking and storing; LoadLimitsFile feeds it the lines
 * of a file and TakeLimitFlag the arguments of a command line, so both accept the same names and
 * values. LimitsHelp walks the same table. Values are stored as they are read, so the later of two
 * settings for one limit wins.
 */
#include "platform/net/ServiceLimits.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <variant>

namespace hollow::net {

namespace {

using Field = std::variant<int ServiceLimits::*, size_t ServiceLimits::*, double ServiceLimits::*,
                           std::vector<std::string> ServiceLimits::*>;

// One settable limit. The alternative held by `field` also decides how its text is read: a whole
// number, any finite number or a comma-separated list.
struct LimitInfo {
  const char* name;
  Field field;
  // Both bounds are inclusive and are compared as doubles, before the value is converted to the
  // member's own type.
  double lo;
  double hi;
};

// A limit can be set and shows up in the help only if it has a row here. The range has to fit the
// member's type, because SetLimit casts after checking nothing else. The bounds of spawn-templates
// are not read, as lists return before the range check.
const LimitInfo kLimits[] = {
    {"max-rooms", &ServiceLimits::maxRooms, 1, 1e6},
    {"max-players-per-room", &ServiceLimits::maxPlayersPerRoom, 1, 1000},
    {"max-peers", &ServiceLimits::maxPeers, 1, 4000},
    {"max-peers-per-address", &ServiceLimits::maxPeersPerAddress, 1, 4000},
    {"max-property-entries", &ServiceLimits::maxPropertyEntries, 1, 1e5},
    {"max-property-bytes", &ServiceLimits::maxPropertyBytes, 16, 1 << 24},
    {"max-listed-bytes", &ServiceLimits::maxListedBytes, 0, 1 << 24},
    {"max-message-bytes", &ServiceLimits::maxMessageBytes, 64, 1 << 24},
    {"max-name-bytes", &ServiceLimits::maxNameBytes, 1, 4096},
    {"max-room-list-bytes", &ServiceLimits::maxRoomListBytes, 1024, 4 << 20},
    {"messages-per-second", &ServiceLimits::messagesPerSecond, 1, 1e6},
    {"bytes-per-second", &ServiceLimits::bytesPerSecond, 1024, 1e9},
    {"malformed-limit", &ServiceLimits::malformedLimit, 0, 1e9},
    {"flood-limit", &ServiceLimits::floodLimit, 0, 1e9},
    {"hello-timeout", &ServiceLimits::helloTimeout, 0.1, 3600},
    {"send-bytes-per-second", &ServiceLimits::sendBytesPerSecond, 1024, 1e10},
    {"send-burst-bytes", &ServiceLimits::sendBurstBytes, 1024, 1e10},
    {"max-queued-bytes", &ServiceLimits::maxQueuedBytes, 64 * 1024, 1e10},
    {"transport-window-bytes", &ServiceLimits::transportWindowBytes, 1024, 1e10},
    {"send-interval", &ServiceLimits::sendInterval, 0, 1},
    {"joins-per-second", &ServiceLimits::joinsPerSecond, 0.01, 1e6},
    {"join-burst", &ServiceLimits::joinBurst, 1, 1e6},
    {"address-joins-per-second", &ServiceLimits::addressJoinsPerSecond, 0.01, 1e6},
    {"address-join-burst", &ServiceLimits::addressJoinBurst, 1, 1e6},
    {"password-free-attempts", &ServiceLimits::passwordFreeAttempts, 0, 1e6},
    {"password-backoff", &ServiceLimits::passwordBackoff, 0, 3600},
    {"password-backoff-max", &ServiceLimits::passwordBackoffMax, 0, 86400},
    {"max-event-cache", &ServiceLimits::maxEventCache, 0, 1e7},
    {"max-event-cache-bytes", &ServiceLimits::maxEventCacheBytes, 0, 1 << 30},
    {"max-view-ids-per-spawn", &ServiceLimits::maxViewIdsPerSpawn, 1, 999},
    {"max-spawns-per-player", &ServiceLimits::maxSpawnsPerPlayer, 0, 999},
    {"max-room-objects", &ServiceLimits::maxRoomObjects, 0, 499},
    {"spawn-templates", &ServiceLimits::spawnTemplatePrefixes, 0, 0},
    {"max-actor-number", &ServiceLimits::maxActorNumber, 2, kMaxActor},
    {"lobby-update-interval", &ServiceLimits::lobbyUpdateInterval, 0, 3600},
};

const LimitInfo* Find(std::string_view name) {
  for (const auto& l : kLimits)
    if (name == l.name) return &l;
  return nullptr;
}

// The whole text must be one number: "1e3" gives 1000, while "12x", "" and " 5" fail. from_chars
// also accepts "inf" and "nan", hence the isfinite test.
bool ParseNumber(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Empty items are dropped, so "Player,,Items/" gives two entries and an empty text gives none.
// Spaces around an item are kept as part of it.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
  return out;
}

// '\r' counts as blank so that files with CRLF line endings read the same. Text with nothing but
// blanks comes back empty.
std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return std::string(s.substr(a, b - a + 1));
}

// Default stream formatting, six significant digits: 4000 stays "4000" and 1e6 becomes "1e+06".
std::string Show(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

bool SetLimit(ServiceLimits& limits, const std::string& name, const std::string& value,
              std::string& error) {
  const LimitInfo* info = Find(name);
  if (!info) {
    error = "unknown limit '" + name + "'";
    return false;
  }
  // The new list replaces the old one, defaults included; it is not added to it.
  if (auto* list = std::get_if<std::vector<std::string> ServiceLimits::*>(&info->field)) {
    limits.*(*list) = SplitList(value);
    return true;
  }
  double v = 0;
  bool whole = !std::holds_alternative<double ServiceLimits::*>(info->field);
  // Whole-number limits still accept "1e3" but refuse "2.5". For max-rooms, "0" is below the range
  // and gives "max-rooms '0' is not a whole number in 1..1e+06". On failure the limit keeps its
  // value.
  if (!ParseNumber(value, v) || v < info->lo || v > info->hi || (whole && v != std::floor(v))) {
    error = name + " '" + value + "' is not " + (whole ? "a whole number" : "a number") + " in " +
            Show(info->lo) + ".." + Show(info->hi);
    return false;
  }
  // std::visit needs the lambda to compile for the list member too, so that case is left empty;
  // lists have already returned above.
  std::visit(
      [&](auto member) {
        using T = std::remove_reference_t<decltype(limits.*member)>;
        if constexpr (!std::is_same_v<T, std::vector<std::string>>)
          limits.*member = static_cast<T>(v);
      },
      info->field);
  return true;
}

bool LoadLimitsFile(const std::string& path, ServiceLimits& limits, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view text = line;
    // Without a '#', find gives npos and substr keeps the whole line. A '#' inside a value cuts it
    // there.
    text = text.substr(0, text.find('#'));
    std::string content = Trim(text);
    if (content.empty()) continue;
    // The first '=' splits the line, so any further one belongs to the value.
    size_t eq = content.find('=');
    if (eq == std::string::npos) {
      error = path + ": line " + std::to_string(number) + ": expected 'name = value'";
      return false;
    }
    std::string why;
    if (!SetLimit(limits, Trim(std::string_view(content).substr(0, eq)),
                  Trim(std::string_view(content).substr(eq + 1)), why)) {
      // Lines above the bad one have already been applied to `limits`.
      error = path + ": line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

LimitFlag TakeLimitFlag(int argc, const char* const* argv, int& i, ServiceLimits& limits,
                        std::string& error) {
  std::string_view arg = argv[i];
  if (!arg.starts_with("--")) return LimitFlag::NotALimit;
  std::string name(arg.substr(2));
  // "limits" has no row in the table, so it is let through by name. Other unknown flags are left
  // to the caller with `i` and `error` untouched.
  if (name != "limits" && !Find(name)) return LimitFlag::NotALimit;
  if (i + 1 >= argc) {
    error = std::string(arg) + " needs a value";
    return LimitFlag::Bad;
  }
  // Steps onto the value, so a caller's loop that increments `i` goes on with the next flag. This
  // happens for a bad value too.
  std::string value = argv[++i];
  bool ok = name == "limits" ? LoadLimitsFile(value, limits, error)
                             : SetLimit(limits, name, value, error);
  if (ok) return LimitFlag::Taken;
  // SetLimit's message starts with the limit's name, so the dashes turn it into the flag as typed.
  // A file's message starts with its path and stays as it is.
  if (name != "limits") error = "--" + error;
  return LimitFlag::Bad;
}

std::string LimitsHelp() {
  // A fresh object supplies the defaults, whatever limits a running server was given.
  ServiceLimits d;
  std::string out;
  for (const auto& l : kLimits) {
    std::string value = std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(d.*member)>;
          if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            // Joined with bare commas, the form SplitList reads back.
            std::string joined;
            for (const auto& s : d.*member) joined += (joined.empty() ? "" : ",") + s;
            return joined;
          } else {
            return Show(static_cast<double>(d.*member));
          }
        },
        l.field);
    out += "  --" + std::string(l.name) + " " + value + "\n";
  }
  return out;
}

}  // namespace hollow::net
