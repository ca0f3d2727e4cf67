#pragma once
// The room chat, as far as the game's system lines need it: a line is sent to every
// client as "GetMessage" and shown there on a card for 4 seconds. Lines from the game
// itself (a death) carry the sender "SERVER" and pass the mute.

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetView.h"
#include "platform/ui/InputField.h"

namespace hollow {

class ChatManager : public Behaviour {
  HOLLOW_COMPONENT(ChatManager, Behaviour)

 public:
  static constexpr size_t kMaxLength = 100;  ///< UTF-16 units of a line
  static constexpr float kShowSeconds = 4;
  static constexpr std::string_view kServer = "SERVER";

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
  /// Remote call: shows a line. Lines over 100 UTF-16 units are dropped.
  void GetMessage(std::string message, std::string nick);
  /// The first inactive card, or a new one.
  Object* GetPooledObject();
  Routine DeactivateCardAfterDelay(ObjectRef card, float delay);
  void PlaySound();

  /// Length of UTF-8 `text` in UTF-16 units.
  static size_t Utf16Length(std::string_view text);

 protected:
  void Awake() override;
};

}  // namespace hollow
