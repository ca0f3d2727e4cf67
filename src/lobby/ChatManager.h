#pragma once
// The room chat: a line is sent to every client as "GetMessage" and shown there on a
// card for 4 seconds. System lines (a death, players entering and leaving) show the
// sender "SERVER" in red and pass the mute.
//
// Who sent a line is the room service's stamp, never the call's name argument: a
// line from another client shows that player's nickname (capped) as plain text and
// is never a system line, so nobody can speak as another player or as "SERVER".
// System lines come from this client only: its own sends with `from`, and the
// entering and leaving lines every client writes for itself.

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetView.h"
#include "platform/ui/InputField.h"

namespace hollow {

class ChatManager : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(ChatManager, Behaviour)

 public:
  static constexpr size_t kMaxLength = 100;  ///< UTF-16 units of a line
  static constexpr float kShowSeconds = 4;
  static constexpr std::string_view kServer = "SERVER";
  static constexpr size_t kMaxNameLength = 16;  ///< characters of a sender's name shown

  /// The scene's chat, set when it is created.
  static inline PerWorld<ChatManager> instance;

  std::string Prefab;           ///< template of one card: child 0 the sender, child 1 the line
  ObjectRef PrefabParent;       ///< holds the cards in display order
  Ref<InputField> field;        ///< the chat input
  Ref<net::NetView> PV;         ///< "GetMessage" travels on it
  bool chatOpen = true;         ///< arriving lines are shown only while true
  std::vector<ObjectRef> pool;  ///< every card made so far, in making order
  bool noMessage = false;       ///< mute: only "SERVER" lines are shown
  Ref<AudioSource> src;
  std::string clip;  ///< played for each shown line

  /// Bound to the send button: sends the field's text.
  void SendButton();
  /// Bound to the mute toggle: flips noMessage on this client.
  void ChangeCanMessage();
  /// Sends `message_s` (the field's text when empty) to everybody when it is 1 to 100
  /// UTF-16 units long; as "SERVER" when `from` is not empty. Clears the field in
  /// every case.
  void ISendMessage(std::string message_s, std::string from);
  /// Remote call: shows a line under its stamped sender's nickname. Lines over 100
  /// UTF-16 units are dropped. `nick` names the sender only for a call of this client's
  /// own outside the network (scene wiring).
  void GetMessage(std::string message, std::string nick);
  /// Shows a system line on this client only.
  void ShowSystemLine(std::string message);
  /// The first inactive card, or a new one.
  Object* GetPooledObject();
  Routine DeactivateCardAfterDelay(ObjectRef card, float delay);
  void PlaySound();

  /// Length of UTF-8 `text` in UTF-16 units.
  static size_t Utf16Length(std::string_view text);
  /// `name` cut to kMaxNameLength characters.
  static std::string CapName(std::string_view name);

  // ---- networking callbacks
  void OnPlayerEnteredRoom(const net::PlayerInfo& player) override;
  void OnPlayerLeftRoom(const net::PlayerRecord& player) override;

 protected:
  void Awake() override;
  /// The chat key (Enter) opens the chat and gives its field the keyboard; pressed to end
  /// the typing, it sends the line and closes the match's chat panel.
  void Update() override;

 private:
  void Show(const std::string& message, const std::string& name, bool system);

  bool sendingSystem_ = false;           // a system line of this client's own is being sent
  const InputField* typedIn_ = nullptr;  // the text field that had the keyboard last frame
};

}  // namespace hollow
