#pragma once
// The remote configuration service of one World: fetch the values document, activate
// it, read a value by key as a string. The fetch runs on a thread of its own (an HTTP
// GET of ConfigServer's document, with connect and read timeouts); its continuation
// and the activation's run on the game thread, at the start of a later frame.
//
// Where the values come from is a stored setting: "RemoteConfigAddress" holds
// "http://HOST:PORT/config" (or https; without a path the document is asked for at
// "/config"); without it the embedded default serves the document that ships with
// the content (remoteconfig.json).
//
//   auto& rc = RemoteConfig::Of(world);
//   rc.Fetch(0, [&](const FetchTask& task) { rc.Activate([&] { rc.GetString("key"); }); });

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/remoteconfig/RemoteConfigValues.h"

namespace hollow::remoteconfig {

/// Stored setting naming the service's address; empty or missing: the embedded default.
inline constexpr const char* kAddressKey = "RemoteConfigAddress";
/// The content file of the embedded default.
inline constexpr const char* kEmbeddedFile = "remoteconfig.json";

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };

/// What the service knows of its last fetch.
struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  /// When the last successful fetch ended, "YYYY-MM-DD HH:MM:SS" UTC; empty before one.
  std::string fetchTime;
  std::string lastError;  ///< why the last fetch failed; empty after a success
};

/// How a fetch ended, as its continuation sees it.
struct FetchTask {
  bool IsCompleted = false;  ///< false only when the service went away first
  bool success = false;
};

/// As the device reports its network.
enum class InternetReachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork
};

struct RemoteConfigOptions {
  /// "http://HOST:PORT[/PATH]" or "https://..."; empty: `embeddedFile`.
  std::string address;
  std::string embeddedFile;     ///< full path of the embedded default's document
  int connectTimeoutMs = 3000;  ///< to open the connection
  int readTimeoutMs = 5000;     ///< between bytes of the answer
};

class RemoteConfig : public WorldSystem {
 public:
  /// Its answers come in at the start of the frame, with the network's.
  static constexpr SystemPhase kPhase = SystemPhase::Network;

  /// The World's service, made on first use from its stored settings and content.
  static RemoteConfig& Of(World& world);

  RemoteConfig(World& world, RemoteConfigOptions options);
  /// Waits for a fetch in flight (bounded by its timeouts); its continuation is dropped.
  ~RemoteConfig() override;

  const RemoteConfigOptions& options() const { return options_; }
  /// Takes effect for the next fetch.
  void SetOptions(RemoteConfigOptions options) { options_ = std::move(options); }

  /// Fetches the values. With `cacheExpirationSeconds` 0 the source is always asked;
  /// otherwise a successful fetch younger than that answers at once. `done` runs on the
  /// game thread once the fetch has ended; a failure is logged there in one line.
  void Fetch(double cacheExpirationSeconds, std::function<void(const FetchTask&)> done);
  /// Makes the last fetched values the ones GetString reads; `done` runs on the game
  /// thread at the start of the next frame.
  void Activate(std::function<void()> done);
  /// The active value under `key`; empty when there is none.
  std::string GetString(const std::string& key) const;
  const ConfigInfo& info() const { return info_; }

  /// The device's network: any network interface other than loopback that is up
  /// counts as a local network; the embedded default and a loopback address need
  /// none. `ForceReachability` overrides it (a device switched offline, tests).
  InternetReachability internetReachability() const;
  void ForceReachability(std::optional<InternetReachability> value) { forced_ = value; }

  /// An address split into what the connection needs and the document's path.
  struct ServiceAddress {
    std::string origin;  ///< "http://HOST[:PORT]" or "https://HOST[:PORT]"
    std::string path;    ///< "/config" when the address names none
  };
  /// "http(s)://HOST[:PORT]" followed by nothing, "/" or a path; nullopt for anything else.
  static std::optional<ServiceAddress> ParseServiceAddress(const std::string& address);
  static bool IsServiceAddress(const std::string& address) {
    return ParseServiceAddress(address).has_value();
  }

  void EarlyUpdate() override;

 private:
  struct Result {
    bool ok = false;
    Values values;
    std::string error;
  };
  static Result Download(const RemoteConfigOptions& options);

  World& world_;
  RemoteConfigOptions options_;
  ConfigInfo info_;
  Values fetched_;
  Values active_;
  bool haveFetched_ = false;
  double fetchedAt_ = 0;  // real seconds since start
  std::future<Result> inFlight_;
  std::vector<std::function<void(const FetchTask&)>> waiting_;
  std::vector<std::function<void()>> posted_;
  std::optional<InternetReachability> forced_;
};

}  // namespace hollow::remoteconfig
