/*
 * Serialises the values once at start and answers requests from that one string on a listening
 * thread. The string is not changed after the thread starts, so reading it needs no lock.
 */
#include "platform/remoteconfig/ConfigServer.h"

#include <httplib.h>

#include <chrono>

namespace hollow::remoteconfig {

std::unique_ptr<ConfigServer> ConfigServer::Start(Values values, const std::string& host,
                                                  uint16_t port, std::string& error) {
  std::unique_ptr<ConfigServer> self(new ConfigServer());
  self->body_ = SerializeValues(values);
  self->server_ = std::make_unique<httplib::Server>();
  httplib::Server& server = *self->server_;
  // Points into the heap object, so it stays good when the unique_ptr is moved; the destructor
  // joins the thread before the string goes.
  const std::string* body = &self->body_;
  server.Get(kConfigPath, [body](const httplib::Request&, httplib::Response& res) {
    res.set_content(*body, "application/json");
  });
  // Both ways give the port number, or a value not above 0 on failure.
  int bound =
      port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    error = "cannot listen for HTTP on " + host + ":" + std::to_string(port);
    return nullptr;
  }
  self->port_ = static_cast<uint16_t>(bound);
  self->thread_ = std::thread([&server] { server.listen_after_bind(); });
  // stop() only reaches a server that has begun listening.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return self;
}

ConfigServer::~ConfigServer() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace hollow::remoteconfig
