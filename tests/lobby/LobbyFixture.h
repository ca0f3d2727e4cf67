/*
 * Drives the menu of several clients by object path, so tests act on buttons and fields instead of
 * calling lobby code. Each helper takes a client index and finds its object through At. Press,
 * Type and Active build on that, and Connect and Create chain them into whole player actions.
 * Waiting goes through Until, which steps the simulated network while it checks a condition. The
 * helpers follow the menu's own order: Connect first, then Create from the browser, then the room
 * view's lists and ready button.
 */
#pragma once
// Clients on the game's own menu scene around one room service (memory transport),
// driven through the menu's buttons and fields as a player would.

#include <string>
#include <vector>

#include "lobby/NetworkPlayerInfo.h"
#include "lobby/NetworkRoom.h"
#include "lobby/NetworkServer.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "sim/SimNetwork.h"

namespace hollow::test {

class Lobby {
 public:
  // Loads the menu and steps each world on its own first, then steps the network as a whole twice.
  explicit Lobby(int clients) : net(clients) {
    for (int i = 0; i < clients; ++i) {
      world(i).scenes().LoadScene("Menu");
      world(i).Step(0.02f);
    }
    net.Step(2);
  }

  sim::SimNetwork net;

  World& world(int i) { return net.world(i); }
  net::NetClient& client(int i) { return net.client(i); }
  // Reads the static instance inside a scope on client i's world, so the lookup is made for that
  // client and not for whichever world was current before.
  NetworkServer* lobby(int i) {
    World::Scope scope(&world(i));
    return NetworkServer::instance;
  }
  /// An object of the menu by its path from a root, active or not.
  Object* At(int i, const std::string& path) {
    // The first segment is searched in the whole world, later ones only among direct children:
    // "Canvas/RoomView/Mode" finds "Canvas", then its child "RoomView", then "Mode" below that. A
    // missing segment ends the walk with null.
    size_t slash = path.find('/');
    Object* o = world(i).Find(path.substr(0, slash));
    while (o && slash != std::string::npos) {
      size_t next = path.find('/', slash + 1);
      // At the last segment `next` is npos, so the length is huge and substr takes the rest of the
      // string; `slash` then becomes npos and ends the loop.
      std::string name = path.substr(slash + 1, next - slash - 1);
      Object* child = nullptr;
      // Without a break the last live child of that name wins. Children being destroyed are
      // skipped, since a rebuilt list may still hold its old entries.
      for (Transform* t : o->transform()->children())
        if (t->object()->name() == name && !t->object()->destroying()) child = t->object();
      o = child;
      slash = next;
    }
    return o;
  }
  bool Active(int i, const std::string& path) {
    Object* o = At(i, path);
    return o && o->activeInHierarchy();
  }
  // False if the object or its Button is missing or the click is refused, so a test can assert on
  // the result.
  bool Press(int i, const std::string& path) {
    World::Scope scope(&world(i));
    Object* o = At(i, path);
    auto* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->Click();
  }
  // The path must name an object with an InputField; the result is used directly.
  void Type(int i, const std::string& path, const std::string& text) {
    World::Scope scope(&world(i));
    At(i, path)->GetComponent<InputField>()->SetText(text);
  }
  bool Until(const std::function<bool()>& done, float seconds = 5) {
    return net.StepUntil(done, seconds);
  }

  /// Names itself `name`, presses Play Online and waits for the room browser.
  bool Connect(int i, const std::string& name) {
    Type(i, "Canvas/MainMenu/NameField", name);
    if (!Press(i, "Canvas/MainMenu/PlayOnlineButton")) return false;
    return Until([&] { return Active(i, "Canvas/RoomBrowser"); });
  }
  /// Creates a room through the form: map `map` (a position of the catalogue).
  bool Create(int i, const std::string& name, const std::string& password = {}, int mode = 0,
              int maxIndex = 2, int map = 0) {
    if (!Press(i, "Canvas/RoomBrowser/CreateButton")) return false;
    // Gives the newly opened panel a step to set itself up before its fields are filled and its
    // map list is read.
    world(i).Step(0.02f);
    Type(i, "Canvas/CreatePanel/RoomNameField", name);
    Type(i, "Canvas/CreatePanel/PasswordField", password);
    {
      World::Scope scope(&world(i));
      At(i, "Canvas/CreatePanel/Mode")->GetComponent<Dropdown>()->SetValue(mode);
      // A position in the dropdown, not a number of players: position 0 means two players and
      // position 2 means four.
      At(i, "Canvas/CreatePanel/MaxPlayers")->GetComponent<Dropdown>()->SetValue(maxIndex);
    }
    Object* maps = At(i, "Canvas/CreatePanel/MapPicker/Scroll/Content");
    if (!maps || maps->transform()->childCount() <= map) return false;
    {
      World::Scope scope(&world(i));
      if (!maps->transform()->GetChild(map)->object()->GetComponent<Button>()->Click())
        return false;
    }
    if (!Press(i, "Canvas/CreatePanel/CreateButton")) return false;
    // Waits for both the client's state and the view, so callers can read the room view straight
    // away.
    return Until([&] { return client(i).inRoom() && Active(i, "Canvas/RoomView"); });
  }
  /// The browser's entries now shown.
  std::vector<NetworkRoom*> Rooms(int i) {
    std::vector<NetworkRoom*> out;
    Object* list = At(i, "Canvas/RoomBrowser/List/Scroll/Content");
    for (Transform* t : list->transform()->children())
      if (!t->object()->destroying()) out.push_back(t->object()->GetComponent<NetworkRoom>());
    return out;
  }
  /// The room view's player entries, in list order.
  std::vector<NetworkPlayerInfo*> Players(int i) {
    std::vector<NetworkPlayerInfo*> out;
    Object* list = At(i, "Canvas/RoomView/Players/List");
    for (Transform* t : list->transform()->children())
      if (!t->object()->destroying()) out.push_back(t->object()->GetComponent<NetworkPlayerInfo>());
    return out;
  }
  /// Ready labels of the player list, in list order.
  std::vector<std::string> ReadyLabels(int i) {
    std::vector<std::string> out;
    for (NetworkPlayerInfo* p : Players(i)) out.push_back(p->isReadyText->text);
    return out;
  }
  // Matches on the actor, not on name or list position; null while the list has no entry for this
  // client.
  NetworkPlayerInfo* Own(int i) {
    for (NetworkPlayerInfo* p : Players(i))
      if (p->player.actor == client(i).localActor()) return p;
    return nullptr;
  }
  // The button toggles, so a second call takes readiness off again. False while the client's own
  // entry is not listed.
  bool PressReady(int i) {
    World::Scope scope(&world(i));
    NetworkPlayerInfo* own = Own(i);
    return own && own->readyButton->Click();
  }
  bool StartUsable(int i) {
    return At(i, "Canvas/RoomView/StartButton")->GetComponent<Button>()->interactable;
  }
};

}  // namespace hollow::test
