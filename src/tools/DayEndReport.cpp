/*
 * Compares the room's "GameStarted" flag with its last reading and polls the director's
 * matchOver(), printing a line when a day or the match ends. Start takes the first reading,
 * OnRoomPropertiesUpdate handles later changes and Update looks for the end of the match. Both
 * routes go through SayDayEnd, where toldDay_ keeps the second from printing the same day again.
 * Line builds the text from the player list, the doors and the monster.
 */
#include "tools/DayEndReport.h"

#include <cstdio>

#include "interaction/AutomaticDoor.h"
#include "interaction/DoorSwing.h"
#include "interaction/Interactable.h"
#include "monster/StupidAI.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "tools/MapChecker.h"

namespace hollow {
namespace {

namespace keys = session::keys;

std::string Names(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool Started(net::NetClient& client) {
  return session::ReadRoomProperty<bool>(client, keys::GameStarted).value_or(false);
}

}  // namespace

HOLLOW_TYPE(DayEndReport) {}

void DayEndReport::Install(World& world) {
  world.scenes().AddSceneLoadedListener(
      [&world](int) { world.CreateObject("DayEndReport")->AddComponent<DayEndReport>(); });
}

std::string DayEndReport::Line(World& world) {
  PlayerManager* director = PlayerManager::instance;
  std::string line = "day end: day " + std::to_string(director ? director->currentDay : 0);
  std::vector<std::string> dead, alive;
  for (const net::PlayerInfo& p : net::NetClient::Of(world).players()) {
    // A player whose isLive is missing or not a bool is listed as dead.
    bool live = session::ReadProperty<bool>(p.properties, keys::isLive).value_or(false);
    (live ? alive : dead).push_back(p.nickname);
  }
  line += "; dead " + Names(dead) + "; alive " + Names(alive);
  // The hinged doors (a leaf the players and the monster use) and the automatic ones.
  std::vector<std::string> open;
  int doors = 0;
  for (Interactable* door : world.FindObjectsOfType<Interactable>(true)) {
    // Interactables with no DoorSwing found this way are left out of both the total and the open
    // list.
    if (!door->GetComponentInParent<DoorSwing>()) continue;
    ++doors;
    if (door->open) open.push_back(MapChecker::PathOf(door->object()));
  }
  for (AutomaticDoor* door : world.FindObjectsOfType<AutomaticDoor>(true)) {
    ++doors;
    if (door->state() != 0) open.push_back(MapChecker::PathOf(door->object()));
  }
  line += "; doors open " + std::to_string(open.size()) + "/" + std::to_string(doors) + ": " +
          Names(open);
  StupidAI* monster = StupidAI::instance;
  // A monster already being destroyed is reported like a missing one.
  if (!monster || monster->destroying()) return line + "; monster none";
  Vec3 p = monster->transform()->position();
  char at[96];
  std::snprintf(at, sizeof at, "; monster %.3f %.3f %.3f", p.x, p.y, p.z);
  return line + at;
}

void DayEndReport::Start() {
  started_ = Started(net::NetClient::Of(*world()));
}

void DayEndReport::OnRoomPropertiesUpdate(const PropertyTable& changed) {
  // Changes to other keys say nothing about the day. The value itself is read again from the room,
  // and a missing one counts as false.
  if (!changed.count(std::string(keys::GameStarted))) return;
  bool was = started_;
  started_ = Started(net::NetClient::Of(*world()));
  // Without this reset, a day with the same number as the last one told would end without a line.
  if (!was && started_) toldDay_ = -1;  // a day runs again
  if (was && !started_) SayDayEnd();
}

void DayEndReport::SayDayEnd() {
  PlayerManager* director = PlayerManager::instance;
  // Without a director nothing is recorded, so a later call can still tell the day.
  if (!director || director->currentDay == toldDay_) return;
  toldDay_ = director->currentDay;
  Say(Line(*world()));
}

void DayEndReport::Update() {
  PlayerManager* director = PlayerManager::instance;
  if (toldEnd_ || !director || !director->matchOver()) return;
  // Set before printing, so later frames of the finished match add nothing.
  toldEnd_ = true;
  // The win or the loss may come before "GameStarted" turns false, or without it.
  SayDayEnd();
  Object* win = director->winUI.get();
  const std::string day = std::to_string(director->currentDay);
  Say(win && win->activeSelf() ? "match over: won on day " + day
                               : "match over: lost after day " + day);
}

}  // namespace hollow
