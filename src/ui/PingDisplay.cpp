/*
 * Rewrites the label on each Update from the network client of its own world; without a label it
 * does nothing, and offline play empties it.
 */
#include "ui/PingDisplay.h"

#include <string>

#include "platform/net/NetClient.h"

namespace hollow {

HOLLOW_TYPE(PingDisplay) {
  t.Field("pingText", &PingDisplay::pingText);
}

void PingDisplay::Update() {
  Text* text = pingText.get();
  if (!text) return;
  const net::NetClient& net = net::NetClient::Of(*world());
  text->SetText(net.offlineMode() ? std::string()
                                  : "Ping: " + std::to_string(net.GetPing()) + " ms");
}

}  // namespace hollow
