#pragma once
// The lobby component of the menu scene: connects to the room service, enters the
// lobby, turns the room list into browser entries, creates and joins rooms, builds
// the room view (header labels and the player list), keeps that list in step with
// the players, runs the ready check and starts the match, online or offline.
//
// Passwords never reach the client: the service lists a lock marker and checks the
// typed password itself when the join arrives; its refusal shows `wrongPassword`.

#include <optional>
#include <string>

#include "lobby/MapData.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/Protocol.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace hollow {

class NetworkOfflineRoom;
class NetworkPlayerInfo;
namespace net {
class NetClient;
}

class NetworkServer : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(NetworkServer, Behaviour)

 public:
  /// The lobby of the menu scene, set when it is created.
  static inline PerWorld<NetworkServer> instance;
  /// The room view's title for an offline practice room.
  static constexpr const char* kPracticeTitle = "Practice";
  /// Shown for a player who has no name.
  static constexpr const char* kUnnamedPlayer = "Player";

  ObjectRef PlayerList;                 ///< the room view's player panel
  Ref<Button> startButton;              ///< the host's start button; the ready check drives it
  std::string playerListPrefab;         ///< template of one player entry (a NetworkPlayerInfo)
  ObjectRef playerListParent;           ///< its children, in sibling order, are the player list
  Ref<InputField> nickname;             ///< the nickname typed by the user
  Ref<InputField> password;             ///< the password typed for a locked room
  Ref<Text> roomNameText;               ///< the joined room's name
  Ref<Text> modeText;                   ///< the joined room's mode
  ObjectRef roomAllList;                ///< the room browser panel
  ObjectRef roomListContent;            ///< holds the browser entries
  std::string roomPrefab;               ///< template of one browser entry (a NetworkRoom)
  ObjectRef enterRoomPassword;          ///< the password prompt
  ObjectRef mainMenu;                   ///< the main menu panel
  ObjectRef wrongPassword;              ///< the wrong-password notice
  SceneEvent OnConnetedtoServer;        ///< the first time the lobby level is reached
  SceneEvent OnCreatedSuccess;          ///< a room this client asked for was created
  SceneEvent OnCreatedFail;             ///< creating it failed
  SceneEvent OnLeaveRoom;               ///< after asking to leave the room
  SceneEvent OnJoinedSuccess;           ///< the client joined a room
  hollow::MapData mapData;              ///< the map catalogue, read from the content at creation
  bool alreadyConnect = false;          ///< OnConnetedtoServer was raised in this visit
  bool tryConnect = false;              ///< set by SetTryConnect; nothing reads it
  Ref<NetworkOfflineRoom> offlineRoom;  ///< the offline form
  bool isPressedbutton = false;         ///< start latch: one start per menu visit
  ObjectRef loadingPanel;               ///< the loading screen
  Ref<Text> startHint;                  ///< by the start button: what the start waits for
  Ref<Text> joinStatus;                 ///< in the password prompt: the answer being waited for
  Ref<Text> roomListStatus;             ///< under the browser: why the last join was refused

  /// Before the first frame: back in a room (after a match) rebuilds the room view.
  void CheckStartRoom();
  /// Connects; in a room re-enters the room view; at the lobby level re-runs its handling.
  void ConnectServer();
  /// Leaves the service (the browser's way back to the main menu); the next connection
  /// raises OnConnetedtoServer again.
  void Disconnect();
  /// The service's nickname from the `nickname` field.
  void SetNickname();
  /// Asks the service to create and join a room; nothing when not connected.
  void CreateRoom(std::string name, net::RoomOptions options);
  /// Joins a listed room (nothing when it is full), with the text of `password` when
  /// the room is locked. A room whose match runs is asked all the same: the service
  /// takes its players back, also while their old connection still holds a seat.
  void JoinRoom(const net::RoomListEntry& room);
  /// Opens the password prompt for a locked room.
  void EnterRoomPassword(const net::RoomListEntry& room);
  /// The prompt's confirm: joins the remembered locked room with the typed password;
  /// the service decides and its refusal shows `wrongPassword`.
  void CheckPassword();
  void WrongPassword();
  /// Joins the last room again, if it is not full.
  void JoinRoomWithPassword();
  void LeaveRoom();
  void SetRoomNameDisplay(int32_t mode, std::string name);
  void SetTryConnect(bool value) { tryConnect = value; }

  // ---- ready check and start
  void LocalPlayerisReady(bool ready);
  /// The start button is usable on the host only while every listed player is ready.
  void AllPlayersReady();
  /// The host's start: everybody's loading screen, then the map's scene with scene
  /// following.
  void StartGame();
  /// The scene index of the map with identifier `id`; -1 when there is none.
  int32_t GetSceneIndex(int32_t id) const;
  void StartOfflineGame();
  void ShowLoadingScreen();

  /// The offline start itself: a local room for one player on `map` in `mode` (all five
  /// lobby keys present), then the map's scene loading. The start button and the
  /// headless driver both begin a practice game with it.
  static void OpenOfflineRoom(net::NetClient& client, const Map& map, int32_t mode);

  const std::optional<net::RoomListEntry>& selectedRoom() const { return currentSelectedRoom; }

  // ---- networking callbacks
  void OnConnectedToMaster() override;
  void OnJoinedLobby() override;
  void OnRoomListUpdate(const std::vector<net::RoomListEntry>& rooms) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnPlayerEnteredRoom(const net::PlayerInfo& player) override;
  void OnPlayerLeftRoom(const net::PlayerRecord& player) override;
  void OnDisconnected(net::DisconnectCause cause) override;
  void OnMasterClientSwitched(int32_t newMaster) override;
  void OnPlayerPropertiesUpdate(int32_t actor, const PropertyTable& changed) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  net::NetClient& client();
  void JoinedRoomHandling();
  void AddPlayerEntry(const net::PlayerRecord& player);
  /// The "PlayerSkin" (from the stored "PlayerSkinID") and "isLive" a join carries.
  static void SetJoinProperties(net::NetClient& client, Prefs& prefs);
  static void Show(const ObjectRef& panel, bool on);
  void SetJoinStatus(std::string text);
  void SetRoomListStatus(std::string text);
  /// Back in the menu, the host tells the service that the room's match is over.
  void EndStartedMatch();
  /// The start button's state in words, for the host and for the guests.
  void ShowStartHint(bool host, int32_t ready, int32_t listed);

  std::optional<net::RoomListEntry> currentSelectedRoom;
  std::optional<net::RoomListEntry> currentRoom;
  std::string requestedRoom_;   // the name of the room last asked for, for the log
  bool joiningLocked_ = false;  // the join under way carries a typed password
};

}  // namespace hollow
