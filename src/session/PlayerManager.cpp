/*
 * Runs a match day by day on every client, with the host deciding and remote calls carrying each
 * step to the others. A day goes from announcement through cinematic to characters, monster and
 * the GameStarted room property; NewDay then cleans up and either starts the next day or declares
 * the loss. Clients without a living character watch through the spectator camera list. A win or
 * loss is shown once per client, and the host counts down to the menu. Each client also records
 * how far the day has come, so that a new host can carry on from there.
 */
#include "session/PlayerManager.h"

#include <algorithm>

#include "interaction/Hideable.h"
#include "monster/EnemyManager.h"
#include "monster/StupidAI.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "platform/net/TransformView.h"
#include "player/PlayerController.h"
#include "session/GameManager.h"
#include "ui/LinkLossPanel.h"
#include "ui/UIevent.h"

namespace hollow {

namespace keys = session::keys;
namespace rpc = session::rpc;
using net::RpcTarget;

HOLLOW_TYPE(PlayerManager) {
  t.Field("maxDay", &PlayerManager::maxDay)
      .Field("currentDay", &PlayerManager::currentDay)
      .Field("playerSpawnPoints", &PlayerManager::playerSpawnPoints)
      .Field("PV", &PlayerManager::PV)
      .Field("tabList", &PlayerManager::tabList)
      .Field("tabPrefab", &PlayerManager::tabPrefab)
      .Field("uıEvents", &PlayerManager::uıEvents)
      .Field("currentcamıd", &PlayerManager::currentcamıd)
      .Field("cinematicCamera", &PlayerManager::cinematicCamera)
      .Field("cinematicCameraAnimator", &PlayerManager::cinematicCameraAnimator)
      .Field("isWatching", &PlayerManager::isWatching)
      .Field("finishGame", &PlayerManager::finishGame)
      .Field("DEFAULT_LAYER", &PlayerManager::DEFAULT_LAYER)
      .Field("CAMERA_LAYER", &PlayerManager::CAMERA_LAYER)
      .Field("loadingPage", &PlayerManager::loadingPage)
      .Field("loseUI", &PlayerManager::loseUI)
      .Field("winUI", &PlayerManager::winUI)
      .Field("countDownLoseText", &PlayerManager::countDownLoseText)
      .Field("countDownWinText", &PlayerManager::countDownWinText)
      .Field("enemyManager", &PlayerManager::enemyManager)
      .Field("hide", &PlayerManager::hide)
      .Field("gamemod", &PlayerManager::gamemod);
  // Sent by the host only; a copy stamped as coming from anybody else is dropped.
  t.Rpc(rpc::UpdateCurrentDay.data(), &PlayerManager::UpdateCurrentDay, RpcSender::Master)
      .Rpc(rpc::StopCinematic.data(), &PlayerManager::StopCinematic, RpcSender::Master)
      .Rpc(rpc::CreatePlayers.data(), &PlayerManager::CreatePlayers, RpcSender::Master)
      .Rpc(rpc::LoseGameRPC.data(), &PlayerManager::LoseGameRPC, RpcSender::Master)
      // Sent by whichever client an escape route finishes the match on.
      .Rpc(rpc::FinishGameRPC.data(), &PlayerManager::FinishGameRPC, RpcSender::Anyone)
      .Rpc(rpc::UpdateCountdownText.data(), &PlayerManager::UpdateCountdownText, RpcSender::Master);
  t.Operation("SetGameMode", &PlayerManager::SetGameMode)
      .Operation("GetPlayerIndex", &PlayerManager::GetPlayerIndex)
      .Operation("NewDay", &PlayerManager::NewDay)
      .Operation("CleaningForNewDay", &PlayerManager::CleaningForNewDay)
      .Operation("DeleteCorps", &PlayerManager::DeleteCorps)
      .Operation("CleanHideables", &PlayerManager::CleanHideables)
      .Operation("ServerGameStarted", &PlayerManager::ServerGameStarted)
      .Operation("ServerUpdateDay", &PlayerManager::ServerUpdateDay)
      .Operation("LocalPlayerisReady", &PlayerManager::LocalPlayerisReady)
      .Operation("UpdateTabList", &PlayerManager::UpdateTabList)
      .Operation("WatchSpectatorCam", &PlayerManager::WatchSpectatorCam)
      .Operation("ChangeSpectatorCam", &PlayerManager::ChangeSpectatorCam)
      .Operation("UpdateSpectatorCam", &PlayerManager::UpdateSpectatorCam)
      .Operation("SetSpectatorCameraLayer", &PlayerManager::SetSpectatorCameraLayer)
      .Operation("CloseAllSpectatorCam", &PlayerManager::CloseAllSpectatorCam)
      .Operation("LocalPlayerisLive", &PlayerManager::LocalPlayerisLive)
      .Operation("FinishGame", &PlayerManager::FinishGame)
      .Operation("GiveMoney", &PlayerManager::GiveMoney)
      .Operation("PlusAd", &PlayerManager::PlusAd)
      .Operation("LoadPage", &PlayerManager::LoadPage)
      .Operation("LoadWinUI", &PlayerManager::LoadWinUI)
      .Operation("LoadLoseUI", &PlayerManager::LoadLoseUI)
      .Operation("ExitGame", &PlayerManager::ExitGame)
      .Operation("ReturnMenu", &PlayerManager::ReturnMenu)
      .Operation("LoadMainMenu", &PlayerManager::LoadMainMenu);
}

net::NetClient& PlayerManager::client() const {
  return net::NetClient::Of(*world());
}

// ---- creation and start

void PlayerManager::Awake() {
  instance = this;
  if (PV) {
    PV->ownershipTransfer = net::OwnershipOption::Request;
    if (!PV->isMine() && client().inRoom()) PV->RequestOwnership();
    // Calls buffered during an earlier match in this room must not replay now.
    if (client().isMasterClient()) client().RemoveRPCs(PV.get());
  } else {
    log().Error(describe() + ": no NetView; the day's calls cannot be sent or received");
  }
  // Every death that has played out moves a watching client on to another camera.
  Actions::onDeathAction.Subscribe(this, &PlayerManager::UpdateSpectatorCam);
}

// GameStarted decides the entry: true means the client came in during a day and spectates, false
// lets the host start the next day, and a room without the property starts neither.
void PlayerManager::Start() {
  SetGameMode();
  if (auto started = session::ReadRoomProperty<bool>(client(), keys::GameStarted)) {
    if (*started) {
      // A day is running: watch the others until the next day's characters.
      if (uıEvents)
        uıEvents->SpectatorModActive(true);
      else
        log().Warning(describe() + ": no uıEvents; the spectator screen stays as it is");
      WatchSpectatorCam();
      StartRoutine(WatchOnceListed());
    } else if (client().isMasterClient()) {
      StartRoutine(GameStartingCorutine());
    }
  }
  UpdateTabList();
}

// Both flags make OnMasterClientSwitched return early. Left set after their routines have ended,
// they would keep this client from ever taking the match over.
void PlayerManager::OnDisable() {
  Actions::onDeathAction.Unsubscribe(this, &PlayerManager::UpdateSpectatorCam);
  dayStarting_ = false;  // its routines end with it
  countingDown_ = false;
}

// A missing property or a number that GameModeOf doesn't map leaves gamemod at its present value.
void PlayerManager::SetGameMode() {
  auto mode = session::ReadRoomProperty<int32_t>(client(), keys::mode);
  if (!mode) {
    log().Warning(describe() + ": the room has no int \"mode\"; the game mode stays as it is");
    return;
  }
  if (auto m = session::GameModeOf(*mode)) gamemod = *m;
}

// ---- the day

Routine PlayerManager::GameStartingCorutine() {
  // Raised until OpenDay is through, so that neither a repeated NewDay nor a host change starts a
  // second day routine beside this one.
  dayStarting_ = true;
  currentDay += 1;
  co_await Seconds(1);
  if (!PV) {
    log().Error(describe() + ": no NetView; day " + std::to_string(currentDay) + " cannot start");
    dayStarting_ = false;
    co_return;
  }
  // This call isn't buffered, so a later joiner misses it; the buffered StopCinematic below
  // carries the day number for that case. Both go out before the wait, which lets guests time the
  // cinematic themselves.
  PV->RPC(rpc::UpdateCurrentDay, RpcTarget::All, currentDay);
  PV->RPC(rpc::StopCinematic, RpcTarget::AllBuffered, true, currentDay);
  co_await Seconds(CinematicSeconds());
  OpenDay();
}

// Second half of GameStartingCorutine for a new host: the day has been announced already, so
// currentDay isn't raised again and only the rest of the cinematic is waited out.
Routine PlayerManager::ResumeCinematic(float seconds) {
  dayStarting_ = true;
  co_await Seconds(seconds);
  OpenDay();
}

// The first day's opening gets 10 seconds, later days 5. ResumeMatch subtracts the time already
// passed from the same value, so both hosts must use this one method.
float PlayerManager::CinematicSeconds() const {
  return currentDay <= 1 ? 10.0f : 5.0f;
}

// Common end of the normal and the resumed day start. GameStarted is set last, so as long as it
// reads false a new host knows that this sequence may have been cut short and checks its parts.
void PlayerManager::OpenDay() {
  if (!PV) {
    log().Error(describe() + ": no NetView; day " + std::to_string(currentDay) + " cannot start");
    dayStarting_ = false;
    return;
  }
  // The day argument 0 has no effect, since StopCinematic reads it only when the first argument is
  // true.
  PV->RPC(rpc::StopCinematic, RpcTarget::AllBuffered, false, 0);
  PV->RPC(rpc::CreatePlayers, RpcTarget::All);
  log().Info("Crateplayer Corontina");
  CreateDaysMonster();
  ServerGameStarted(true);
  dayStarting_ = false;
}

// Days count from 1 and monsters from 0, so day 1 asks for monster 0. Practice has none.
void PlayerManager::CreateDaysMonster() {
  if (gamemod == MODE::PRACTİSE) return;
  if (enemyManager)
    enemyManager->CreateEnemy(currentDay - 1);
  else
    log().Warning(describe() + ": no enemyManager; no monster on day " +
                  std::to_string(currentDay));
}

void PlayerManager::UpdateCurrentDay(int32_t _day) {
  currentDay = _day;
  // ResumeMatch measures from this moment how much of the cinematic is left.
  dayAnnouncedAt_ = time().time;
}

void PlayerManager::StopCinematic(bool fls, int32_t _day) {
  // A client that joined after "UpdateCurrentDay" went by learns the day from the
  // buffered start of its cinematic, or it would play and spawn in the wrong day.
  if (fls && _day > currentDay) currentDay = _day;
  // Only true does any work here: it starts the cinematic, while false just reaches the log line.
  // Spectating ends only while GameStarted is false; a client that gets the buffered call during a
  // running day keeps its spectator screen. The trigger is "opening" on day 1 and, for example,
  // "day2" on day 3.
  if (fls) {
    auto started = session::ReadRoomProperty<bool>(client(), keys::GameStarted);
    if (started && !*started) {
      CloseAllSpectatorCam();
      isWatching = false;
      if (UIevent* screen = UIevent::instance) {
        screen->SpectatorModActive(false);
        screen->PlayableModActive(false);
      } else {
        log().Warning(describe() + ": no screen hub in the scene; its groups stay as they are");
      }
    }
    if (cinematicCameraAnimator)
      cinematicCameraAnimator->SetTrigger(currentDay == 1 ? std::string("opening")
                                                          : "day" + std::to_string(currentDay - 1));
    else
      log().Warning(describe() + ": no cinematicCameraAnimator; no cinematic");
  }
  log().Info("STOP CİNEMATİC");
}

void PlayerManager::CreatePlayers() {
  // Both values are taken before the host creates the day's monster. ResumeMatch compares them
  // later to tell whether this day's characters were made and whether the current monster is still
  // the previous one.
  createdDay_ = currentDay;
  monsterBefore_ = enemyManager ? enemyManager->currentEnemy.get() : nullptr;
  if (cinematicCameraAnimator) cinematicCameraAnimator->SetTrigger("idle");
  isWatching = false;
  if (UIevent* screen = UIevent::instance) {
    screen->SpectatorModActive(false);
    screen->PlayableModActive(true);
  } else {
    log().Warning(describe() + ": no screen hub in the scene; its groups stay as they are");
  }
  LocalPlayerisLive(true);
  // Each client spawns its own character; its place in the player list picks the spawn point.
  int32_t index = GetPlayerIndex();
  Transform* point = SpawnPointFor(index);
  if (!point) return;
  player = client().Instantiate(session::templates::Player, point->position(), point->rotation());
}

// Looks up playerSpawnPoints[currentDay - 1], then the point for the player index. Out-of-range
// numbers are brought into range with a warning; null comes back only when a list is empty or the
// chosen entry or point is gone, and the caller then spawns nothing.
Transform* PlayerManager::SpawnPointFor(int32_t index) {
  const std::string where = describe() + ": day " + std::to_string(currentDay) + ", player " +
                            std::to_string(index) + ": ";
  if (playerSpawnPoints.empty()) {
    log().Error(where + "playerSpawnPoints is empty; no character");
    return nullptr;
  }
  const int32_t days = static_cast<int32_t>(playerSpawnPoints.size());
  int32_t day = currentDay - 1;
  if (day < 0 || day >= days) {
    // A guest that joined during a cinematic still counts the day it started with.
    day = std::clamp(day, 0, days - 1);
    log().Warning(where + "no spawn entry for this day; using entry " + std::to_string(day));
  }
  const DayTransforms* entry = playerSpawnPoints[static_cast<size_t>(day)].get();
  if (!entry || entry->spawnPoints.empty()) {
    log().Error(where + "spawn entry " + std::to_string(day) + " has no points; no character");
    return nullptr;
  }
  const int32_t points = static_cast<int32_t>(entry->spawnPoints.size());
  int32_t slot = index;
  if (slot < 0 || slot >= points) {
    // Players beyond the last point share from the start: with 4 points, index 5 gives 1. The
    // second addition and remainder keep a negative index in range, so -1 gives 3.
    slot = ((slot % points) + points) % points;
    log().Warning(where + "more players than spawn points; using point " + std::to_string(slot));
  }
  Transform* point = entry->spawnPoints[static_cast<size_t>(slot)].get();
  if (!point) log().Error(where + "spawn point " + std::to_string(slot) + " is gone; no character");
  return point;
}

// Position in this client's player list, or 0 when no entry is local. Distinct spawn points depend
// on the clients listing the players in the same order.
int32_t PlayerManager::GetPlayerIndex() {
  const auto& players = client().players();
  for (size_t i = 0; i < players.size(); ++i)
    if (players[i].isLocal) return static_cast<int32_t>(i);
  return 0;
}

// Every client cleans up and notes the ended day, because any of them may become host before the
// next one is announced. Only the host goes on to the next day or the loss.
void PlayerManager::NewDay() {
  DeleteCorps();
  CleanHideables();
  endedDay_ = currentDay;
  if (!client().isMasterClient()) return;
  // A second DayEnd may arrive while the next day is being prepared; without this test it would
  // skip a day.
  if (dayStarting_ || lost_ || matchOver()) {
    log().Info(describe() + ": the day has already ended; this DayEnd changes nothing more");
    return;
  }
  NextDayOrLoss();
}

void PlayerManager::NextDayOrLoss() {
  // With maxDay 5, the end of day 4 leads to day 5 and the end of day 5 to the loss.
  if (currentDay + 1 > maxDay) {
    lost_ = true;
    if (PV) PV->RPC(rpc::LoseGameRPC, RpcTarget::AllBuffered);
    ServerGameStarted(false);
    if (enemyManager) enemyManager->DestroyEnemy();
    return;
  }
  // Must turn false before the next cinematic is announced: StopCinematic closes the spectator
  // view only while the property is false.
  ServerGameStarted(false);
  StartRoutine(GameStartingCorutine());
}

void PlayerManager::CleaningForNewDay() {
  DeleteCorps();
  CleanHideables();
}

void PlayerManager::AddCorps(Object* corpse) {
  PlayerCorps.emplace_back(corpse);
}

void PlayerManager::DeleteCorps() {
  for (const ObjectRef& corpse : PlayerCorps) {
    Object* o = corpse.get();
    if (!o) continue;
    // A corpse is a network-spawned body: its owner removes it from the room too, or
    // every later joiner would be handed the bodies of all past days.
    auto* view = o->GetComponent<net::NetView>();
    if (view && view->spawned() && view->isMine())
      client().Destroy(o);
    else
      world()->Destroy(o);
  }
  PlayerCorps.clear();
}

void PlayerManager::CleanHideables() {
  for (const Ref<Hideable>& place : hide)
    if (place) place->ClearHiding();
}

// Start reads this property to choose between spectating and starting a day, and ResumeMatch to
// see whether the day's start was completed.
void PlayerManager::ServerGameStarted(bool started) {
  session::SetRoomProperty(client(), keys::GameStarted, started);
}

void PlayerManager::ServerUpdateDay(int32_t day) {
  session::SetRoomProperty(client(), keys::Day, day);
}

void PlayerManager::LocalPlayerisReady(bool ready) {
  session::SetLocalPlayerProperty(client(), keys::isReady, ready);
}

// Rebuilds all rows from the player list instead of tracking changes, so it can be called after
// any join or leave.
void PlayerManager::UpdateTabList() {
  Object* list = tabList.get();
  if (!list) {
    log().Warning("tabList nesnesi yok!");
    return;
  }
  // A copy of the child list, so destroying rows can't disturb the loop.
  std::vector<Transform*> old = list->transform()->children();
  for (Transform* row : old) world()->Destroy(row->object());
  for (const net::PlayerInfo& p : client().players()) {
    Object* row = world()->Instantiate(tabPrefab, list->transform()->position(),
                                       list->transform()->rotation(), list->transform());
    if (!row) continue;
    Text* text = row->GetComponentInChildren<Text>(true);
    if (!text) {
      log().Warning(describe() + ": the tab row \"" + tabPrefab + "\" holds no Text");
      continue;
    }
    text->SetText((p.isMaster ? "<color=red>[OWNER] </color>" : "<color=green>[PLAYER] </color>") +
                  p.nickname);
  }
}

// ---- spectating

void PlayerManager::AddCamera(Camera* _cam, std::vector<ObjectRef> layer) {
  SpectatorCam entry;
  entry.cam = _cam;
  if (!layer.empty()) entry.layerExaptions = std::move(layer);
  spectatorCam.push_back(std::move(entry));
}

void PlayerManager::RemoveCamera(Camera* cam) {
  // Runs from the back, so an erased entry doesn't shift one that is still to be checked.
  for (size_t i = spectatorCam.size(); i-- > 0;)
    if (spectatorCam[i].cam.get() == cam) spectatorCam.erase(spectatorCam.begin() + i);
}

// An index outside the list is ignored, which lets callers pass one without checking, even when no
// camera is listed.
void PlayerManager::SetSpectatorCameraLayer(int32_t _layer, int32_t _camid) {
  if (_camid < 0 || static_cast<size_t>(_camid) >= spectatorCam.size()) return;
  for (const ObjectRef& part : spectatorCam[static_cast<size_t>(_camid)].layerExaptions)
    if (Object* o = part.get()) o->setLayer(_layer);
}

// The list may still be empty here; WatchOnceListed then switches entry 0 on later. Clearing
// isLive makes the end-of-day judge count this player as not alive.
void PlayerManager::WatchSpectatorCam() {
  isWatching = true;
  currentcamıd = 0;
  if (!spectatorCam.empty()) {
    if (Camera* cam = spectatorCam[0].cam.get()) cam->setEnabled(true);
    SetSpectatorCameraLayer(CAMERA_LAYER, 0);
  }
  LocalPlayerisLive(false);
}

// Leaves the present camera before entering the next: camera off, its hidden parts back on the
// default layer, its following off. The reverse is then done for the new one.
void PlayerManager::ChangeSpectatorCam() {
  const int32_t count = static_cast<int32_t>(spectatorCam.size());
  auto follow = [](Camera* cam, bool on) {
    if (auto* sync = cam->object()->GetComponent<net::TransformView>()) sync->setEnabled(on);
  };
  if (currentcamıd >= 0 && currentcamıd < count) {
    Camera* cam = spectatorCam[static_cast<size_t>(currentcamıd)].cam.get();
    if (cam) cam->setEnabled(false);
    SetSpectatorCameraLayer(DEFAULT_LAYER, currentcamıd);
    if (cam) follow(cam, false);
  }
  // Wraps after the last entry: with 3 cameras the order is 0, 1, 2, 0. An empty list gives 0, and
  // the range test below then skips the rest.
  currentcamıd = currentcamıd < count - 1 ? currentcamıd + 1 : 0;
  if (currentcamıd < count) {
    Camera* cam = spectatorCam[static_cast<size_t>(currentcamıd)].cam.get();
    if (cam) cam->setEnabled(true);
    SetSpectatorCameraLayer(CAMERA_LAYER, currentcamıd);
    // The watched camera follows its player's look.
    if (cam) follow(cam, true);
  }
}

Routine PlayerManager::WatchOnceListed() {
  // The room replays the living characters after the scene has started, and each
  // switches its camera off at its own start: watch entry 0 once that is over.
  co_await Until([this] { return !isWatching || !spectatorCam.empty(); });
  co_await NextFrame();
  // Things may have changed during the waits: watching may have ended, the viewer may have moved
  // to another camera, or the list may be empty again.
  if (!isWatching || currentcamıd != 0 || spectatorCam.empty()) co_return;
  Camera* cam = spectatorCam[0].cam.get();
  if (!cam || cam->enabled()) co_return;
  cam->setEnabled(true);
  SetSpectatorCameraLayer(CAMERA_LAYER, 0);
}

// Runs on onDeathAction and steps on whoever died, so a viewer may also leave a living player's
// camera.
void PlayerManager::UpdateSpectatorCam() {
  if (isWatching) ChangeSpectatorCam();
}

// Goes backwards because entries whose camera is gone are erased on the way. Only enabled cameras
// need their parts put back on the default layer.
void PlayerManager::CloseAllSpectatorCam() {
  for (size_t i = spectatorCam.size(); i-- > 0;) {
    Camera* cam = spectatorCam[i].cam.get();
    if (!cam) {
      spectatorCam.erase(spectatorCam.begin() + i);
      continue;
    }
    if (cam->enabled()) {
      cam->setEnabled(false);
      SetSpectatorCameraLayer(DEFAULT_LAYER, static_cast<int32_t>(i));
    }
  }
}

void PlayerManager::LocalPlayerisLive(bool _active) {
  session::SetLocalPlayerProperty(client(), keys::isLive, _active);
}

// ---- the end of the match

namespace {

/// Coins a win pays in `mode`; none in practice.
int32_t WinCoins(session::MODE mode) {
  for (const session::ModeRow& row : session::kModes)
    if (row.gamemod == mode) return row.winCoins;
  return 0;
}

}  // namespace

// Entry point on the client where an escape route is completed. It stops the day, then announces
// the win; screens, rewards and the countdown follow in FinishGameRPC on every client, this one
// included.
void PlayerManager::FinishGame(int32_t state) {
  // Guards this client only. Two clients finishing at nearly the same time both send, and
  // matchOver in FinishGameRPC sorts that out.
  if (finishGame) return;
  finishGame = true;
  ServerGameStarted(false);
  if (enemyManager) enemyManager->DestroyEnemy();
  // Only the host leaves scene following off here: it switches it on again just
  // before it loads the menu, and a guest that finished must follow that load.
  if (client().isMasterClient()) client().automaticallySyncScene = false;
  if (!PV) {
    log().Error(describe() + ": no NetView; the win cannot reach the others");
    return;
  }
  // Buffered, so that a client joining during the countdown gets the result as well.
  PV->RPC(rpc::FinishGameRPC, RpcTarget::AllBuffered, state);
}

void PlayerManager::FinishGameRPC(int32_t state) {
  if (matchOver()) {
    log().Info(describe() + ": the match has already ended here; this win changes nothing");
    return;
  }
  // 1 stands for a win and 0 for a loss. Kept on every client, since a new host needs it to
  // continue the right countdown.
  resultState_ = 1;
  if (cinematicCameraAnimator) cinematicCameraAnimator->SetTrigger("win" + std::to_string(state));
  LoadWinUI();
  // Practice pays no coins and leaves the advert counter alone.
  if (gamemod != MODE::PRACTİSE) {
    PlusAd(1);
    GiveMoney(WinCoins(gamemod));
  }
  if (client().isMasterClient()) {
    // A monster is a room object: only the host removes it for everybody.
    if (enemyManager) enemyManager->DestroyEnemy();
    StartRoutine(CountdownCoroutine(1));
  }
}

// The first result to arrive stands, so a loss after a win is dropped. Only the host counts down,
// while every client shows the screen.
void PlayerManager::LoseGameRPC() {
  if (matchOver()) {
    log().Info(describe() + ": the match has already ended here; this loss changes nothing");
    return;
  }
  resultState_ = 0;
  LoadLoseUI();
  PlusAd(1);
  if (cinematicCameraAnimator) cinematicCameraAnimator->SetTrigger("dead");
  if (client().isMasterClient()) StartRoutine(CountdownCoroutine(0));
}

Routine PlayerManager::CountdownCoroutine(int32_t state) {
  countingDown_ = true;
  // From 3 the screens show 3, 2 and 1, one second each; 0 is never sent. The count is a member,
  // so a new host can set it before starting this routine.
  while (countdownTime > 0) {
    if (PV) PV->RPC(rpc::UpdateCountdownText, RpcTarget::All, countdownTime, state);
    co_await Seconds(1);
    countdownTime -= 1;
  }
  // Scene following must be on before LoadLevel, or the guests would stay behind in the finished
  // match.
  client().automaticallySyncScene = true;
  co_await Seconds(0.1f);
  LoadPage();
  client().LoadLevel(MENUSCENEID);
}

void PlayerManager::UpdateCountdownText(int32_t time, int32_t state) {
  countdownSeen_ = time;
  Text* text = state == 1 ? countDownWinText.get() : state == 0 ? countDownLoseText.get() : nullptr;
  if (text) text->SetText("Lobiye dönmeye: " + std::to_string(time) + " saniye kaldı");
}

// A missing "Money" entry counts as 0, so the first reward creates it.
void PlayerManager::GiveMoney(int32_t val) {
  Prefs& prefs = world()->prefs();
  prefs.SetInt("Money", prefs.GetInt("Money", 0) + val);
}

void PlayerManager::PlusAd(int32_t co) {
  Prefs& prefs = world()->prefs();
  prefs.SetInt("AdTime", prefs.GetInt("AdTime", 0) + co);
}

void PlayerManager::LoadPage() {
  if (loadingPage) loadingPage->SetActive(true);
}

void PlayerManager::LoadWinUI() {
  if (winUI)
    winUI->SetActive(true);
  else
    log().Warning(describe() + ": no winUI; the win is not shown");
}

void PlayerManager::LoadLoseUI() {
  if (loseUI)
    loseUI->SetActive(true);
  else
    log().Warning(describe() + ": no loseUI; the loss is not shown");
}

// The flag drops repeated presses and also makes OnDisconnected return, which leaves loading the
// menu to the routine alone.
void PlayerManager::ExitGame() {
  if (quitting || !client().inRoom()) return;
  quitting = true;
  StartRoutine(WaitAndLoadMainMenu());
}

Routine PlayerManager::WaitAndLoadMainMenu() {
  LoadPage();
  PlusAd(1);
  // The held item is released for everybody while this client can still send.
  if (PlayerController* controller = CurrentPlayerController.get()) controller->DropHandItem();
  client().LeaveRoom();
  client().ClearLocalPlayerProperties();
  // Leaving from the pause menu: game time stands still, and the menu must not
  // inherit the pause.
  co_await RealSeconds(2);
  world()->time().timeScale = 1;
  LoadMainMenu();
}

void PlayerManager::ReturnMenu() {
  LoadPage();
  client().LoadLevel(MENUSCENEID);
}

// Loads through this client's own scene manager and not the network client, so it works after the
// room has been left or the connection lost.
void PlayerManager::LoadMainMenu() {
  world()->scenes().LoadScene(MENUSCENEID);
}

// ---- networking callbacks

void PlayerManager::OnPlayerEnteredRoom(const net::PlayerInfo& newPlayer) {
  (void)newPlayer;
  if (client().inRoom()) UpdateTabList();
}

void PlayerManager::OnPlayerLeftRoom(const net::PlayerRecord& otherPlayer) {
  (void)otherPlayer;
  if (client().inRoom()) UpdateTabList();
}

// Only logs the change; no step of the match hangs on this callback. A value that isn't a bool is
// logged by its description.
void PlayerManager::OnRoomPropertiesUpdate(const PropertyTable& propertiesThatChanged) {
  auto it = propertiesThatChanged.find(std::string(keys::GameStarted));
  if (it == propertiesThatChanged.end()) return;
  const bool* value = it->second.asBool();
  log().Info(std::string("GameStarted durumu: ") +
             (value ? session::BoolText(*value) : it->second.describe()));
}

void PlayerManager::OnMasterClientSwitched(int32_t newMaster) {
  (void)newMaster;
  // A client whose own day or countdown routine is running, or that has already declared the loss,
  // has nothing to pick up.
  if (!client().isMasterClient() || countingDown_ || dayStarting_ || lost_) return;
  if (matchOver()) {
    // The host left during the countdown: the new one takes the room back to the menu,
    // going on from the number the screens show.
    if (countdownSeen_ > 0) countdownTime = std::min(countdownTime, countdownSeen_);
    // If countdownTime is still 10 here and the screens last showed 4, the count goes on from 4.
    // resultState_ selects the win or the loss text.
    StartRoutine(CountdownCoroutine(resultState_));
    return;
  }
  ResumeMatch();
}

void PlayerManager::ResumeMatch() {
  // The old host's routines died with it; this client picks the match up at the step
  // it has seen it reach.
  const std::string day = "day " + std::to_string(currentDay);
  auto started = session::ReadRoomProperty<bool>(client(), keys::GameStarted);
  const bool running = started && *started;
  // The day ended here but no newer one was announced, as UpdateCurrentDay would have raised
  // currentDay. With both at 2, day 3 or the loss comes next. This test must come first, because
  // the later ones would take an ended day for a running one.
  if (currentDay > 0 && endedDay_ >= currentDay) {
    log().Info(describe() + ": the host left after " + day + " ended; going on from there");
    NextDayOrLoss();
    return;
  }
  if (!running && currentDay == 0) {
    log().Info(describe() + ": the host left before the first day; day 1 starts here");
    StartRoutine(GameStartingCorutine());
    return;
  }
  // The day was announced but its characters haven't come. If day 2 was announced 3 seconds ago, 5
  // - 3 leaves 2 seconds; an overdue cinematic gives 0.
  if (!running && createdDay_ < currentDay) {
    float left =
        std::max(0.0f, CinematicSeconds() - static_cast<float>(time().time - dayAnnouncedAt_));
    log().Info(describe() + ": the host left during the cinematic of " + day +
               "; the characters come in " + std::to_string(left) + " s");
    StartRoutine(ResumeCinematic(left));
    return;
  }
  log().Info(describe() + ": the host left during " + day + "; the day goes on here");
  // The old host may have died between the characters and the rest of the day's start.
  if (createdDay_ == currentDay) {
    EnemyManager* enemies = enemyManager.get();
    StupidAI* monster = enemies ? enemies->currentEnemy.get() : nullptr;
    // A monster equal to the one noted in CreatePlayers is left from before, so the day's own is
    // still due. One that differs was made by the old host, and creating another would double it.
    if (gamemod != MODE::PRACTİSE && (!monster || monster == monsterBefore_.get()))
      CreateDaysMonster();
    if (!running) ServerGameStarted(true);
  }
  // The host's departure was judged before this client was the host, and so did
  // nothing: a day whose last living player was the host ends now.
  if (GameManager* judge = GameManager::instance())
    judge->CheckFinish();
  else
    log().Warning(describe() + ": no judge in the scene; the day ends only with a death");
}

// A deliberate exit sets quitting first and loads the menu itself, so the disconnect that follows
// is ignored.
void PlayerManager::OnDisconnected(net::DisconnectCause cause) {
  if (quitting) return;
  // The link-loss panel stops the match here, reconnects or offers the way back.
  if (LinkLossPanel::Handles(*world(), cause)) return;
  quitting = true;
  LoadMainMenu();
}

}  // namespace hollow
