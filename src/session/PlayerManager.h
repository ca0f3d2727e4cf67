#pragma once
// The match director, one per match scene. Every client runs one; the host's copy
// drives the cycle of days (opening cinematic, characters at the day's spawn points,
// the day's monster) and tells the others by remote calls, which every copy carries
// out. It also keeps the day's corpses, the tab list of players, the spectator
// cameras and the end of the match: the win or lose screen, the coins and the advert
// counter, the host's countdown and the way back to the menu.
//
// Timeline of day n on the host, from the start of its day routine:
//   0 s            the routine starts; "GameStarted" is false
//   1 s            "UpdateCurrentDay" n, "StopCinematic" (true, n): the day's cinematic
//   11 s (day 1)   "StopCinematic" (false, 0), "CreatePlayers", the monster unless
//   6 s (later)    in practice mode, "GameStarted" true
//   all dead       "DayEnd": day n + 1, or after day maxDay "LoseGameRPC"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetView.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "player/FloatingText.h"
#include "session/DayTransforms.h"
#include "session/SpectatorCam.h"
#include "session/vocabulary.h"

namespace hollow {

class PlayerController;
class UIevent;
class EnemyManager;
class Hideable;
class StupidAI;

class PlayerManager : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(PlayerManager, Behaviour)

 public:
  using MODE = session::MODE;

  /// The scene's director, set when it is created.
  static inline PerWorld<PlayerManager> instance;

  int32_t maxDay = 5;                                 ///< days of a match
  int32_t currentDay = 0;                             ///< 0 before the first day, then 1..maxDay
  Ref<PlayerController> CurrentPlayerController;      ///< the local character's, set by it
  ObjectRef player;                                   ///< the local character, once spawned
  std::vector<Ref<DayTransforms>> playerSpawnPoints;  ///< per day; entry currentDay - 1
  Ref<net::NetView> PV;
  std::vector<Ref<FloatingText>> AllPlayerTexts;  ///< name tags of remote characters
  std::vector<ObjectRef> PlayerCorps;             ///< corpses of the current day
  ObjectRef tabList;                              ///< container of the tab list's rows
  std::string tabPrefab;                          ///< template of one row; holds a Text
  Ref<UIevent> uıEvents;
  int32_t currentcamıd = 0;  ///< index of the watched entry of spectatorCam
  std::vector<SpectatorCam> spectatorCam;
  Ref<Camera> cinematicCamera;
  Ref<Animator> cinematicCameraAnimator;  ///< "idle", "opening", "day"+n, "win"+n, "dead"
  bool isWatching = false;                ///< the local player spectates
  bool finishGame = false;                ///< the match was finished on this client
  int32_t DEFAULT_LAYER = 0;              ///< layer of the camera parts of a camera not watched
  int32_t CAMERA_LAYER = 13;              ///< layer of the camera parts of the watched camera

 private:
  int32_t MENUSCENEID = session::kMenuSceneIndex;

 public:
  ObjectRef loadingPage;
  ObjectRef loseUI;
  ObjectRef winUI;
  Ref<Text> countDownLoseText;
  Ref<Text> countDownWinText;
  Ref<EnemyManager> enemyManager;
  std::vector<Ref<Hideable>> hide;  ///< every hiding place of the map
  MODE gamemod = MODE::PRACTİSE;

 private:
  int32_t countdownTime = 15;  // seconds of the way back to the menu
  bool quitting = false;       // on the way back to the menu

 public:
  // ---- the match (every client unless marked host)
  /// `gamemod` from the room's "mode"; a value outside 0..3 leaves it as it is.
  void SetGameMode();
  /// Host: one day, from its cinematic to its characters and monster.
  Routine GameStartingCorutine();
  /// Remote call from the host: the day now starting.
  void UpdateCurrentDay(int32_t _day);
  /// Remote call from the host: the day's cinematic starts (true) or ends (false).
  /// The local `currentDay` picks the cinematic; a `_day` past it (a late joiner's
  /// replay) moves it on first.
  void StopCinematic(bool fls, int32_t _day);
  /// Remote call from the host: spawns the local character at its point of the day.
  void CreatePlayers();
  /// Position of the local player in the room's player list; 0 when absent.
  int32_t GetPlayerIndex();
  /// The day ended (the judge's "DayEnd"): clears it; the host starts the next day
  /// or, after the last, loses the match.
  void NewDay();
  /// A new host goes on with the match from the step this client saw it reach: the
  /// first day, the day after one that ended (or the loss), the rest of a cinematic,
  /// or the running day with its monster, "GameStarted" and the judge's check.
  void ResumeMatch();
  /// DeleteCorps, then CleanHideables.
  void CleaningForNewDay();
  /// Keeps a corpse until the day ends.
  void AddCorps(Object* corpse);
  /// Destroys the day's corpses here.
  void DeleteCorps();
  /// Frees every hiding place.
  void CleanHideables();
  /// Writes the room property "GameStarted"; nothing outside a room.
  void ServerGameStarted(bool started);
  /// Writes the room property "Day"; nothing outside a room.
  void ServerUpdateDay(int32_t day);
  /// Writes the local player property "isReady"; nothing outside a room.
  void LocalPlayerisReady(bool ready);
  /// One row per player of the room, in list order, the host's marked as owner.
  void UpdateTabList();

  // ---- spectating
  /// Appends a watchable camera; `layer` lists the body parts it must not draw.
  void AddCamera(Camera* _cam, std::vector<ObjectRef> layer);
  /// Removes every entry of `cam`.
  void RemoveCamera(Camera* cam);
  /// Starts watching entry 0; the local player counts as not alive from now on.
  void WatchSpectatorCam();
  /// A newcomer: watches entry 0 as soon as the room has replayed a living character.
  Routine WatchOnceListed();
  /// Watches the next entry, wrapping to the first.
  void ChangeSpectatorCam();
  /// A death played out: a spectator moves on to the next camera.
  void UpdateSpectatorCam();
  /// Puts the camera parts of entry `_camid` on `_layer`.
  void SetSpectatorCameraLayer(int32_t _layer, int32_t _camid);
  /// Switches every camera off and drops the entries whose camera is gone.
  void CloseAllSpectatorCam();
  /// Writes the local player property "isLive"; nothing outside a room.
  void LocalPlayerisLive(bool _active);

  // ---- the end of the match
  /// An escape route won the match (`state` 1 the bike, 0 the main door). Once per
  /// client: "GameStarted" false, the monster gone, "FinishGameRPC" to everybody.
  void FinishGame(int32_t state);
  /// Remote call: the match is won. The win cinematic ("win" + `state`), the win
  /// screen, the coins of the mode and the advert counter; the host counts down.
  void FinishGameRPC(int32_t state);
  /// Remote call from the host: the last day ended with everybody dead.
  void LoseGameRPC();
  /// Host: counts `countdownTime` seconds down on every screen, then takes the room
  /// back to the menu. `state` 1 after a win, 0 after a loss.
  Routine CountdownCoroutine(int32_t state);
  /// Remote call from the host: seconds left before the menu; `state` 1 updates the
  /// win screen, 0 the lose screen, anything else nothing.
  void UpdateCountdownText(int32_t time, int32_t state);
  /// Stored "Money" grows by `val`.
  void GiveMoney(int32_t val);
  /// Stored "AdTime" grows by `co`.
  void PlusAd(int32_t co);
  void LoadPage();
  void LoadWinUI();
  void LoadLoseUI();
  /// Leaves the match alone: the held item released for everybody, the room left,
  /// the menu 2 real seconds later, unpaused. Once; nothing outside a room.
  void ExitGame();
  /// Shows the loading screen and loads the menu, staying in the room.
  void ReturnMenu();
  /// The steps of leaving early.
  Routine WaitAndLoadMainMenu();
  /// Loads the menu here.
  void LoadMainMenu();
  /// The match ended on this client (a win or a loss arrived).
  bool matchOver() const { return resultState_ >= 0; }

  // NetCallbacks
  void OnPlayerEnteredRoom(const net::PlayerInfo& newPlayer) override;
  void OnPlayerLeftRoom(const net::PlayerRecord& otherPlayer) override;
  void OnRoomPropertiesUpdate(const PropertyTable& propertiesThatChanged) override;
  void OnMasterClientSwitched(int32_t newMaster) override;
  void OnDisconnected(net::DisconnectCause cause) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;

 private:
  net::NetClient& client() const;
  /// The entry of `playerSpawnPoints` for the local `currentDay`, and in it the point
  /// of player `index`; out-of-range values are brought into range with a warning.
  Transform* SpawnPointFor(int32_t index);
  /// Seconds of the cinematic of `currentDay`: 10 on day 1, 5 later.
  float CinematicSeconds() const;
  /// Host: waits out what is left of a cinematic its old host began, then opens the day.
  Routine ResumeCinematic(float seconds);
  /// Host: the end of the cinematic, the characters, the monster, "GameStarted" true.
  void OpenDay();
  /// Host: the day's monster, unless in practice mode.
  void CreateDaysMonster();
  /// Host, after a day ended: the next day's routine, or the loss after the last.
  void NextDayOrLoss();

  // The host is preparing the next day (its day routine runs) or has lost the match:
  // further "DayEnd"s of the day that ended change nothing.
  bool dayStarting_ = false;
  bool lost_ = false;
  // The result this client shows: -1 none yet, 1 a win, 0 a loss. The first result
  // to arrive is the match's; repeated ones (several clients finishing, buffered
  // replays) pay and count nothing more.
  int32_t resultState_ = -1;
  bool countingDown_ = false;  // the countdown routine runs here
  int32_t countdownSeen_ = 0;  // the last number the host sent; a new host goes on from it
  // What this client saw of the day, for a new host to go on from: the day whose
  // "DayEnd" came, the day whose characters were created, when the current day was
  // announced (game time), and the monster there was before its characters came.
  int32_t endedDay_ = 0;
  int32_t createdDay_ = 0;
  double dayAnnouncedAt_ = 0;
  Ref<StupidAI> monsterBefore_;
};

}  // namespace hollow
