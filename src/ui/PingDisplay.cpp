/*
 * Rewrites the label each frame with the ping the network client reports, for example "Ping: 42
 * ms".
 */
#include "ui/PingDisplay.h"

#include <string>

#include "platform/net/NetClient.h"

namespace hollow {

HOLLOW_TYPE(PingDisplay) {
  t.Field("pingText", &PingDisplay::pingText);
}

void PingDisplay::Update() {
  if (Text* text = pingText.get())
    text->SetText("Ping: " + std::to_string(net::NetClient::Of(*world()).GetPing()) + " ms");
}

}  // namespace hollow
