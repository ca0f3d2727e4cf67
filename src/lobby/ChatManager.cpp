/*
 * Sends chat lines to every client and shows arriving ones on pooled cards. A line goes from
 * SendButton, or a direct ISendMessage call, through the network view to GetMessage on each
 * client, which applies its own chatOpen and mute settings. GetMessage then takes a card, fills
 * it, activates it and starts the routine that hides it again, and hiding is also what frees the
 * card for reuse.
 */
#include "lobby/ChatManager.h"

#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"
#include "session/vocabulary.h"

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
      .Operation("PlaySound", &ChatManager::PlaySound);
}

void ChatManager::Awake() {
  instance = this;
}

// Counts lead bytes without validating the text: "aé😀" has 1 + 2 + 4 bytes and gives 1 + 1 + 2 = 4
// units.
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
      std::string sender =
          from.empty() ? net::NetClient::Of(*world()).nickname() : std::string(kServer);
      PV->RPC(session::rpc::GetMessage, net::RpcTarget::All, message_s, sender);
    } else {
      log().Warning(describe() + ": no PV; the line is not sent");
    }
  }
  if (InputField* input = field.get()) input->text.clear();
}

void ChatManager::GetMessage(std::string message, std::string nick) {
  if (!chatOpen) return;
  if (noMessage && nick != kServer) return;
  // Checked again on arrival, because the check in ISendMessage ran on the sender's client.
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
  if (senderText)
    senderText->SetText("[" + (nick == kServer ? "<color=red>SERVER</color>" : nick) + "]");
  if (lineText) lineText->SetText(message);
  // A reused card still has its old place among the siblings; moving it last keeps the newest line
  // at the end.
  card->transform()->SetAsLastSibling();
  card->SetActive(true);
  StartRoutine(DeactivateCardAfterDelay(ObjectRef(card), kShowSeconds));
  PlaySound();
}

Object* ChatManager::GetPooledObject() {
  // Only inactive cards are reused, so the pool grows to the largest number of lines shown at
  // once: five lines within 4 seconds need five cards.
  for (const ObjectRef& card : pool)
    if (card && !card->activeSelf()) return card.get();
  Object* parent = PrefabParent.get();
  Object* card = world()->Instantiate(Prefab, Vec3(0), math::Identity(),
                                      parent ? parent->transform() : nullptr);
  if (!card) {
    log().Warning(describe() + ": no card template \"" + Prefab + "\"; the line is not shown");
    return nullptr;
  }
  // Inactive until GetMessage has filled it, so an empty card is not shown.
  card->SetActive(false);
  pool.emplace_back(card);
  return card;
}

Routine ChatManager::DeactivateCardAfterDelay(ObjectRef card, float delay) {
  co_await Seconds(delay);
  // The card may be gone after the wait, so the reference is resolved only now.
  if (Object* c = card.get()) c->SetActive(false);
}

void ChatManager::PlaySound() {
  if (AudioSource* source = src.get(); source && !clip.empty()) source->PlayOneShot(clip);
}

}  // namespace hollow
