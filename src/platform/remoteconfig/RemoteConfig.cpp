/*
 * Downloads a values document on a worker thread and reports the outcome from EarlyUpdate. Fetch
 * and Activate only queue callbacks; EarlyUpdate runs the posted ones first, then those waiting
 * for a finished download. The worker gets its own copy of the options and returns its Result
 * through the future, so the two threads share no members and need no lock. New values land in
 * fetched_, and GetString sees them only after an activation copies them to active_.
 */
#include "platform/remoteconfig/RemoteConfig.h"

#include <httplib.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <ctime>
#include <regex>

#include "platform/engine/SceneManager.h"

namespace hollow::remoteconfig {
namespace {

std::string UtcNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

bool AnyNetworkUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // ifa_addr can be null for an interface without an address, and such an entry does not count.
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
         !(a->ifa_flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up;
}

bool IsLoopback(const std::string& address) {
  // The host must be followed by a port, a slash or the end, so a longer name that merely begins
  // with "localhost" does not match.
  static const std::regex loop(R"(^https?://(localhost|127\.[0-9.]+|\[::1\])(:[0-9]+)?(/.*)?$)");
  return std::regex_match(address, loop);
}

}  // namespace

RemoteConfig& RemoteConfig::Of(World& world) {
  // An existing service is returned as it is, so the stored address is read only when the service
  // is made here; later changes reach it through SetOptions.
  if (RemoteConfig* rc = world.system<RemoteConfig>()) return *rc;
  RemoteConfigOptions options;
  options.address = world.prefs().GetString(kAddressKey, "");
  options.embeddedFile = world.scenes().ContentPath(kEmbeddedFile);
  return world.AddSystem<RemoteConfig>(world, std::move(options));
}

RemoteConfig::RemoteConfig(World& world, RemoteConfigOptions options)
    : world_(world), options_(std::move(options)) {}

RemoteConfig::~RemoteConfig() {
  if (inFlight_.valid()) inFlight_.wait();
}

std::optional<RemoteConfig::ServiceAddress> RemoteConfig::ParseServiceAddress(
    const std::string& address) {
  static const std::regex form(
      R"(^(https?://(?:[A-Za-z0-9.\-]+|\[[0-9A-Fa-f:]+\])(?::[0-9]{1,5})?)(/[A-Za-z0-9._~%!$&'()*+,;=:@/\-]*)?$)");
  std::smatch m;
  if (!std::regex_match(address, m, form)) return std::nullopt;
  std::string path = m[2].str();
  if (path.empty() || path == "/") path = kConfigPath;
  return ServiceAddress{m[1].str(), path};
}

RemoteConfig::Result RemoteConfig::Download(const RemoteConfigOptions& options) {
  Result result;
  if (options.address.empty()) {
    auto values = LoadValuesFile(options.embeddedFile, result.error);
    if (values) {
      result.ok = true;
      result.values = std::move(*values);
    }
    return result;
  }
  const auto service = ParseServiceAddress(options.address);
  if (!service) {
    result.error = "\"" + options.address + "\" is not an http:// or https:// address";
    return result;
  }
  httplib::Client client(service->origin);
  client.set_connection_timeout(std::chrono::milliseconds(options.connectTimeoutMs));
  client.set_read_timeout(std::chrono::milliseconds(options.readTimeoutMs));
  client.set_write_timeout(std::chrono::milliseconds(options.readTimeoutMs));
  std::string body;
  bool tooBig = false;
  // The body arrives in pieces, and returning false cancels the transfer. Testing before the
  // append keeps the buffer within the limit: 262144 bytes pass, one more does not.
  auto response = client.Get(service->path, [&](const char* data, size_t length) {
    if (body.size() + length > kMaxDocumentBytes) {
      tooBig = true;
      return false;
    }
    body.append(data, length);
    return true;
  });
  const std::string label = service->origin + service->path;
  // Tested before the response, because a cancelled transfer also counts as a failed request and
  // would hide the real reason.
  if (tooBig) {
    result.error =
        label + ": the configuration is more than " + std::to_string(kMaxDocumentBytes) + " bytes";
    return result;
  }
  if (!response) {
    result.error = label + ": " + httplib::to_string(response.error());
    return result;
  }
  if (response->status != 200) {
    result.error = label + ": the server answered " + std::to_string(response->status);
    return result;
  }
  auto values = ParseValues(body, label, result.error);
  if (values) {
    result.ok = true;
    result.values = std::move(*values);
  }
  return result;
}

void RemoteConfig::Fetch(double cacheExpirationSeconds,
                         std::function<void(const FetchTask&)> done) {
  const double now = world_.time().realtimeSinceStartup;
  // With an expiration of 60 and a success at second 100, a call at 130 is answered from the cache
  // and one at 160 starts a download. The cached answer is queued too, so the callback does not
  // run inside Fetch.
  if (cacheExpirationSeconds > 0 && haveFetched_ && now - fetchedAt_ < cacheExpirationSeconds) {
    posted_.push_back([done = std::move(done)] { done(FetchTask{true, true}); });
    return;
  }
  waiting_.push_back(std::move(done));
  // The running download keeps the options it started with, even if SetOptions was called since.
  if (inFlight_.valid()) return;  // the fetch under way answers this one too
  info_.lastFetchStatus = LastFetchStatus::Pending;
  inFlight_ = std::async(std::launch::async, &RemoteConfig::Download, options_);
}

void RemoteConfig::Activate(std::function<void()> done) {
  posted_.push_back([this, done = std::move(done)] {
    // The copy happens when the queued call runs, so it takes whatever was fetched last by then.
    // Before the first success the active values stay unchanged.
    if (haveFetched_) active_ = fetched_;
    if (done) done();
  });
}

std::string RemoteConfig::GetString(const std::string& key) const {
  auto it = active_.find(key);
  return it == active_.end() ? std::string() : it->second;
}

InternetReachability RemoteConfig::internetReachability() const {
  if (forced_) return *forced_;
  if (options_.address.empty() || IsLoopback(options_.address) || AnyNetworkUp())
    return InternetReachability::ReachableViaLocalAreaNetwork;
  return InternetReachability::NotReachable;
}

void RemoteConfig::EarlyUpdate() {
  // Handlers may post more; those run next frame.
  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& call : posted) call();

  // The zero wait only polls, so a slow download does not hold up the frame.
  if (!inFlight_.valid() ||
      inFlight_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  // get() leaves the future invalid, which lets a callback below start a new download through
  // Fetch.
  Result result = inFlight_.get();
  if (result.ok) {
    fetched_ = std::move(result.values);
    haveFetched_ = true;
    fetchedAt_ = world_.time().realtimeSinceStartup;
    info_ = {LastFetchStatus::Success, UtcNow(), ""};
  } else {
    // The earlier values and their fetch time are kept, so they can still be activated and still
    // satisfy the cache.
    info_.lastFetchStatus = LastFetchStatus::Failure;
    info_.lastError = result.error;
    world_.log().Warning("remote configuration: fetch failed: " + result.error);
  }
  auto waiting = std::move(waiting_);
  waiting_.clear();
  // The state is already updated here, so a callback may read info() or call Activate, whose work
  // then runs in the next EarlyUpdate.
  for (auto& done : waiting) done(FetchTask{true, result.ok});
}

}  // namespace hollow::remoteconfig
