#pragma once
// What a player sees when the link to the room service goes, in a match or in the menu:
// "Connection to the room service lost" with the cause in plain words, a few seconds of
// reconnecting on its own (back into the same room by name, with the same nickname),
// then Retry and Menu. The object holding it stays active so it hears the network; the
// window under it shows only while there is something to say.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"
#include "platform/ui/Text.h"

namespace hollow {

namespace net {
class NetClient;
}

class LinkLossPanel : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(LinkLossPanel, Behaviour)

 public:
  static constexpr const char* kTitle = "Connection to the room service lost";
  static constexpr const char* kReconnecting = "Reconnecting…";
  /// How long it reconnects by itself after the loss, and after each Retry.
  static constexpr double kReconnectSeconds = 6;

  enum class Stage { Hidden, Reconnecting, Offered };

  /// The panel of the current scene, set when it is created.
  static inline PerWorld<LinkLossPanel> instance;

  ObjectRef window;       ///< the panel itself: title, cause, status and the buttons
  Ref<Text> causeText;    ///< why the link went, in plain words
  Ref<Text> statusText;   ///< "Reconnecting…", or what to do now
  ObjectRef retryButton;  ///< shown once reconnecting on its own has given up
  ObjectRef menuButton;   ///< likewise

  /// The cause of a disconnect in plain words, for the player.
  static std::string CauseWords(net::DisconnectCause cause);
  /// True when the scene's panel takes a disconnect for `cause` in hand (it shows it,
  /// reconnects or offers the way back), so nothing else should leave the scene for it.
  static bool Handles(World& world, net::DisconnectCause cause);

  /// Connects again and rejoins the room the link was lost in.
  void Retry();
  /// Gives up on the room: offline, back to the menu scene.
  void Menu();

  Stage stage() const { return stage_; }
  /// The room it rejoins; empty when the link went outside any room.
  const std::string& roomName() const { return room_; }

  void OnConnectedToMaster() override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;
  void OnDisconnected(net::DisconnectCause cause) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  net::NetClient& client();
  static bool IsLoss(net::DisconnectCause cause);
  void Reconnect();
  /// The next step towards the room from where the connection is now.
  void Attempt();
  void Offer();
  void Close();
  void Show(bool window, bool buttons);
  void SetCause(std::string text);
  void SetStatus(std::string text);

  Stage stage_ = Stage::Hidden;
  std::string room_;
  double deadline_ = 0;      // unscaled time when reconnecting on its own gives up
  bool attemptDue_ = false;  // an attempt failed in time for another one
};

}  // namespace hollow
