#pragma once
// The remote-configuration endpoint: serves one values document (RemoteConfigValues)
// over HTTP on a thread of its own.
//
//   GET /config   200, the document as JSON
//   anything else 404
//
// The values are fixed for the server's life; a deployment restarts it with a new file.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/remoteconfig/RemoteConfigValues.h"

namespace httplib {
class Server;
}

namespace hollow::remoteconfig {

class ConfigServer {
 public:
  /// Listens on `host`:`port` (port 0: a free port, see port()). Nothing, with `error`
  /// naming the address, when it cannot listen.
  static std::unique_ptr<ConfigServer> Start(Values values, const std::string& host, uint16_t port,
                                             std::string& error);
  /// Stops serving; a request in flight is finished first.
  ~ConfigServer();
  ConfigServer(const ConfigServer&) = delete;
  ConfigServer& operator=(const ConfigServer&) = delete;

  /// The TCP port it listens on.
  uint16_t port() const { return port_; }

 private:
  ConfigServer() = default;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string body_;
  uint16_t port_ = 0;
};

}  // namespace hollow::remoteconfig
