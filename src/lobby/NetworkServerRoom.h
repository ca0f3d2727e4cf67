#pragma once
// A second networking-callback component of the lobby with the tab list's references;
// players entering and leaving change nothing here.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/net/NetCallbacks.h"

namespace hollow {

class NetworkServerRoom : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(NetworkServerRoom, Behaviour)

 public:
  ObjectRef tabList;
  std::string tabPrefab;

  void OnPlayerEnteredRoom(const net::PlayerInfo&) override {}
  void OnPlayerLeftRoom(const net::PlayerRecord&) override {}
};

}  // namespace hollow
