/*
 * A typed line goes from the input field through ISendMessage to every client, this one included;
 * there GetMessage settles whose name it bears and Show puts it on a card. System lines reach Show
 * either through ShowSystemLine, without network traffic, or through ISendMessage with a non-empty
 * `from`. Two pieces of state steer this: sendingSystem_, true only while this client's own remote
 * call is being made, and typedIn_, which carries the keyboard focus from one frame to the next.
 * Cards are hidden after a delay and reused, so the pool grows only when no hidden card is left.
 */
#include "lobby/ChatManager.h"

#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "session/vocabulary.h"
#include "ui/GameInput.h"
#include "ui/UIevent.h"

namespace hollow {

HOLLOW_TYPE(ChatManager) {
  t.Field("Prefab", &ChatManager::Prefab)
      .Field("PrefabParent", &ChatManager::PrefabParent)
      .Field("field", &ChatManager::field)
      .Field("PV", &ChatManager::PV)
      .Field("chatOpen", &ChatManager::chatOpen)
      .Field("noMessage", &ChatManager::noMessage)
      .Field("src", &ChatManager::src)
      .Field("clip", &ChatManager::clip)
      .Operation("SendButton", &ChatManager::SendButton)
      .Operation("ChangeCanMessage", &ChatManager::ChangeCanMessage)
      .Operation("ISendMessage", &ChatManager::ISendMessage)
      .Rpc("GetMessage", &ChatManager::GetMessage)
      .Operation("ShowSystemLine", &ChatManager::ShowSystemLine)
      .Operation("PlaySound", &ChatManager::PlaySound);
}

void ChatManager::Awake() {
  instance = this;
}

void ChatManager::Update() {
  const UISystem* ui = world()->system<UISystem>();
  // Focus is recorded before the early return below, in frames without the key too; otherwise
  // typedIn would not be last frame's focus when the key does arrive.
  const InputField* typedIn = typedIn_;
  typedIn_ = ui ? ui->focused() : nullptr;
  InputField* input = field.get();
  if (!input || !GameInput::Pressed("Chat")) return;
  UIevent* screen = UIevent::instance;
  Object* panel = screen ? screen->chatMenu.get() : nullptr;
  if (typedIn == input) {  // the key ended the typing in this frame
    // With an empty field nothing is sent, yet the panel still closes.
    SendButton();
    if (panel && panel->activeSelf()) screen->ChatActive();
    return;
  }
  if (typedIn) return;  // it ended another field's typing
  // The panel opens before the field is tested, because a field under a closed panel would fail
  // the test and get no keyboard.
  if (panel && !panel->activeSelf()) screen->ChatActive();
  if (input->isActiveAndEnabled()) input->ActivateInputField();
}

// Counts lead bytes only. An ASCII letter, a two-byte letter and a four-byte emoji take 7 bytes
// and count 1 + 1 + 2 = 4.
size_t ChatManager::Utf16Length(std::string_view text) {
  size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

void ChatManager::SendButton() {
  ISendMessage({}, {});
}

void ChatManager::ChangeCanMessage() {
  noMessage = !noMessage;
}

void ChatManager::ISendMessage(std::string message_s, std::string from) {
  if (message_s.empty() && field) message_s = field->text;
  size_t length = Utf16Length(message_s);
  if (length > 0 && length <= kMaxLength) {
    if (PV) {
      net::NetClient& client = net::NetClient::Of(*world());
      // The name travels for older clients; receivers go by the service's stamp.
      std::string sender = from.empty() ? client.nickname() : std::string(kServer);
      // Raised just around the call: GetMessage has to run for this client inside RPC to see it,
      // and a line arriving later must not.
      sendingSystem_ = !from.empty();
      PV->RPC(session::rpc::GetMessage, net::RpcTarget::All, message_s, sender);
      sendingSystem_ = false;
    } else {
      log().Warning(describe() + ": no PV; the line is not sent");
    }
  }
  // Through the setter, so the field's shown text empties with it.
  if (InputField* input = field.get()) input->SetText("");
}

// Stops at the lead byte of the 17th character, so a multi-byte character is never split: 17
// two-byte letters are cut at byte 32. Shorter names pass whole. An emoji counts as one here,
// unlike in Utf16Length.
std::string ChatManager::CapName(std::string_view name) {
  size_t chars = 0, i = 0;
  for (; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (chars++ == kMaxNameLength) break;
  }
  return std::string(name.substr(0, i));
}

void ChatManager::GetMessage(std::string message, std::string nick) {
  net::NetClient& client = net::NetClient::Of(*world());
  const net::Stamp* stamp = client.currentSender();
  if (!stamp) return Show(message, CapName(nick), nick == kServer);
  if (stamp->actor == client.localActor()) {
    // A player nicknamed "SERVER" sends the same `nick` as a system line, so the flag tells them
    // apart, not the text.
    if (sendingSystem_) return Show(message, std::string(kServer), true);
    return Show(message, CapName(client.nickname()), false);
  }
  const net::PlayerInfo* sender = client.player(stamp->actor);
  // A sender who is not found among the players is shown by actor number, such as "player 7".
  std::string name = sender ? sender->nickname : "player " + std::to_string(stamp->actor);
  Show(message, CapName(name), false);
}

void ChatManager::ShowSystemLine(std::string message) {
  Show(message, std::string(kServer), true);
}

void ChatManager::Show(const std::string& message, const std::string& name, bool system) {
  if (!chatOpen) return;
  if (noMessage && !system) return;
  // Checked again on arrival, since the limit in ISendMessage ran on the sender's machine. The
  // line is dropped whole, not shortened.
  if (Utf16Length(message) > kMaxLength) {
    log().Warning(describe() + ": a line longer than 100 characters was dropped");
    return;
  }
  Object* card = GetPooledObject();
  if (!card) return;
  Transform* sender = card->transform()->GetChild(0);
  Transform* line = card->transform()->GetChild(1);
  Text* senderText = sender ? sender->object()->GetComponent<Text>() : nullptr;
  Text* lineText = line ? line->object()->GetComponent<Text>() : nullptr;
  // Only the red "SERVER" is ours to colour; what players typed shows as typed.
  if (senderText) {
    senderText->SetText("[" + (system ? std::string("<color=red>SERVER</color>") : name) + "]");
    // Set for each line, because a reused card may still have rich text on from an earlier system
    // line.
    senderText->supportRichText = system;
  }
  if (lineText) {
    lineText->SetText(message);
    lineText->supportRichText = false;
  }
  // A reused card keeps its old place among its siblings; moving it last keeps the newest line at
  // the end.
  card->transform()->SetAsLastSibling();
  card->SetActive(true);
  StartRoutine(DeactivateCardAfterDelay(ObjectRef(card), kShowSeconds));
  PlaySound();
}

void ChatManager::OnPlayerEnteredRoom(const net::PlayerInfo& player) {
  if (net::NetClient::Of(*world()).inRoom())
    ShowSystemLine(CapName(player.nickname) + "Entered the Room");
}

void ChatManager::OnPlayerLeftRoom(const net::PlayerRecord& player) {
  log().Info("BİRİ CIKTI CHAT MANAGER");
  if (net::NetClient::Of(*world()).inRoom())
    ShowSystemLine(CapName(player.nickname) + "Left the Room");
}

Object* ChatManager::GetPooledObject() {
  for (const ObjectRef& card : pool)
    if (card && !card->activeSelf()) return card.get();
  Object* parent = PrefabParent.get();
  Object* card = world()->Instantiate(Prefab, Vec3(0), math::Identity(),
                                      parent ? parent->transform() : nullptr);
  if (!card) {
    log().Warning(describe() + ": no card template \"" + Prefab + "\"; the line is not shown");
    return nullptr;
  }
  // New cards start hidden like reused ones, so Show can fill in the texts before the card
  // appears.
  card->SetActive(false);
  pool.emplace_back(card);
  return card;
}

Routine ChatManager::DeactivateCardAfterDelay(ObjectRef card, float delay) {
  co_await Seconds(delay);
  // The card may have been destroyed during the wait, so the reference is resolved only now.
  if (Object* c = card.get()) c->SetActive(false);
}

void ChatManager::PlaySound() {
  if (AudioSource* source = src.get(); source && !clip.empty()) source->PlayOneShot(clip);
}

}  // namespace hollow
