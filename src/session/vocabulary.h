#pragma once
// What every client of a room shares: the room and player property keys, the game
// modes, the remote-call names, the templates spawned over the network, the session
// settings, the property writers and readers, and the event hub (Actions.h).
// Keys and names are case-sensitive and travel exactly as written here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/TypeInfo.h"
#include "platform/engine/Value.h"
#include "session/Actions.h"

namespace hollow::net {
class NetClient;
}

namespace hollow::session {

// ---- Room properties
namespace keys {
inline constexpr std::string_view map = "map";                  ///< int: the map identifier
inline constexpr std::string_view password = "password";        ///< string: empty for none
inline constexpr std::string_view privateRoom = "private";      ///< bool; nobody reads it
inline constexpr std::string_view GameStarted = "GameStarted";  ///< bool: a day is running
inline constexpr std::string_view mode = "mode";                ///< int 0..3, see kModes
inline constexpr std::string_view Day = "Day";                  ///< int; nobody reads it

// ---- Player properties
inline constexpr std::string_view isReady = "isReady";        ///< bool: ready in the lobby
inline constexpr std::string_view isLive = "isLive";          ///< bool: has a living character
inline constexpr std::string_view PlayerSkin = "PlayerSkin";  ///< int: skin ID
}  // namespace keys

/// The keys a room publishes to the lobby listing, in this order.
inline constexpr std::array<std::string_view, 5> kLobbyKeys = {
    keys::map, keys::password, keys::privateRoom, keys::GameStarted, keys::mode};

// ---- Game modes
/// The game mode of a match, as the director keeps it in `gamemod`.
enum class MODE : int32_t { PRACTİSE = 0, NORMAL = 1, HARD = 2, EXPERT = 3 };

/// One row of the mode table: what a room's "mode" value means.
struct ModeRow {
  int32_t mode;  ///< the room property "mode"
  MODE gamemod;  ///< the match's game mode
  std::string_view roomListLabel;
  std::string_view roomHeaderLabel;
  int32_t winCoins;  ///< paid for a win; 0 for none
  bool monster;      ///< a monster is created each day
};

inline constexpr std::array<ModeRow, 4> kModes = {{
    {0, MODE::NORMAL, "NORMAL MODE", "Normal Mode", 50, true},
    {1, MODE::HARD, "HARD MODE", "Hard Mode", 120, true},
    {2, MODE::EXPERT, "EXPERT MODE", "Expert Mode", 200, true},
    {3, MODE::PRACTİSE, "PRACTISE MODE", "Practise Mode", 0, false},
}};

/// The game mode of a room's "mode" value; nothing for a value outside 0..3, which
/// leaves the match's mode as it was.
inline std::optional<MODE> GameModeOf(int32_t mode) {
  if (static_cast<uint32_t>(mode) > 3) return std::nullopt;
  return kModes[static_cast<size_t>(mode)].gamemod;
}

// ---- Remote calls
namespace rpc {
inline constexpr std::string_view UpdateCurrentDay = "UpdateCurrentDay";
inline constexpr std::string_view StopCinematic = "StopCinematic";
inline constexpr std::string_view CreatePlayers = "CreatePlayers";
inline constexpr std::string_view LoseGameRPC = "LoseGameRPC";
inline constexpr std::string_view FinishGameRPC = "FinishGameRPC";
inline constexpr std::string_view UpdateCountdownText = "UpdateCountdownText";
inline constexpr std::string_view DayEnd = "DayEnd";
inline constexpr std::string_view SetSkin = "SetSkin";
inline constexpr std::string_view DeadRPC = "DeadRPC";
inline constexpr std::string_view drop = "drop";
inline constexpr std::string_view PlayEmoteSound = "PlayEmoteSound";
inline constexpr std::string_view Interact = "Interact";
inline constexpr std::string_view FUELRPC = "FUELRPC";
inline constexpr std::string_view CantDrive = "CantDrive";
inline constexpr std::string_view StartEngineRPC = "StartEngineRPC";
inline constexpr std::string_view StartGasRPC = "StartGasRPC";
inline constexpr std::string_view Escape = "Escape";
inline constexpr std::string_view SetTakeRPC = "SetTakeRPC";
inline constexpr std::string_view SetDropRPC = "SetDropRPC";
inline constexpr std::string_view DestroyItem = "DestroyItem";
inline constexpr std::string_view SetEnemyStats = "SetEnemyStats";
inline constexpr std::string_view KillHider = "KillHider";
inline constexpr std::string_view GetMessage = "GetMessage";
inline constexpr std::string_view ShowLoadingScreen = "ShowLoadingScreen";
}  // namespace rpc

/// One remote call of the game: its name, the class that receives it and whose
/// calls the receivers carry out.
struct RemoteCall {
  std::string_view name;
  std::string_view receiver;  ///< class name; "IInteractable" for every usable object
  RpcSender sender;  ///< Master: the host's; Owner: the object's owner's; Holder: its holder's or
                     ///< the host's
};

inline constexpr std::array<RemoteCall, 24> kRemoteCalls = {{
    {rpc::UpdateCurrentDay, "PlayerManager", RpcSender::Master},
    {rpc::StopCinematic, "PlayerManager", RpcSender::Master},
    {rpc::CreatePlayers, "PlayerManager", RpcSender::Master},
    {rpc::LoseGameRPC, "PlayerManager", RpcSender::Master},
    {rpc::FinishGameRPC, "PlayerManager", RpcSender::Anyone},
    {rpc::UpdateCountdownText, "PlayerManager", RpcSender::Master},
    {rpc::DayEnd, "GameManager", RpcSender::Master},
    {rpc::SetSkin, "PlayerVisual", RpcSender::Owner},
    {rpc::DeadRPC, "PlayerVisual", RpcSender::Owner},
    {rpc::drop, "PlayerController", RpcSender::Owner},
    {rpc::PlayEmoteSound, "EmoteController", RpcSender::Owner},
    {rpc::Interact, "IInteractable", RpcSender::Anyone},
    {rpc::FUELRPC, "Fuel", RpcSender::Anyone},
    {rpc::CantDrive, "Bike", RpcSender::Anyone},
    {rpc::StartEngineRPC, "Bike", RpcSender::Anyone},
    {rpc::StartGasRPC, "Bike", RpcSender::Anyone},
    {rpc::Escape, "Toilet", RpcSender::Master},
    {rpc::SetTakeRPC, "TakeableBase", RpcSender::Holder},
    {rpc::SetDropRPC, "TakeableBase", RpcSender::Holder},
    {rpc::DestroyItem, "TakeableBase", RpcSender::Holder},
    {rpc::SetEnemyStats, "EnemyManager", RpcSender::Master},
    {rpc::KillHider, "StupidAI", RpcSender::Master},
    {rpc::GetMessage, "ChatManager", RpcSender::Anyone},
    {rpc::ShowLoadingScreen, "NetworkServer", RpcSender::Master},
}};

// ---- Templates spawned over the network (in the content's templates folder)
namespace templates {
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view SkinsFolder = "Skins/";  ///< followed by the skin's name
inline constexpr std::string_view ItemsFolder = "Items/";  ///< followed by the item's name
}  // namespace templates

// ---- Session settings
inline constexpr std::string_view kGameVersion = "1.0";
inline constexpr int kSendRate = 20;           ///< sends per second
inline constexpr int kSerializationRate = 15;  ///< serializations per second
inline constexpr int kMenuSceneIndex = 1;

// ---- Property writers and readers
/// Sends a one-key update of the local player's table; nothing outside a room.
/// The value is merged on every client when the service answers. True when sent.
bool SetLocalPlayerProperty(net::NetClient& client, std::string_view key, Value value);
/// The same for the current room's table.
bool SetRoomProperty(net::NetClient& client, std::string_view key, Value value);

/// The value under `key` when the table holds it with type T (bool, int32_t, float,
/// std::string); nothing when it is missing or of another type.
template <class T>
std::optional<T> ReadProperty(const PropertyTable& table, std::string_view key) {
  auto it = table.find(std::string(key));
  if (it == table.end()) return std::nullopt;
  T out{};
  if (!FieldTraits<T>::FromValue(it->second, out)) return std::nullopt;
  return out;
}

/// A room property of the client's current room; nothing outside a room.
template <class T>
std::optional<T> ReadRoomProperty(const net::NetClient& client, std::string_view key);

/// "True" or "False", as property values are written to the log.
inline const char* BoolText(bool value) {
  return value ? "True" : "False";
}

}  // namespace hollow::session
