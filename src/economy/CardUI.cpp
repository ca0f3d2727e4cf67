/*
 * Fills one store card from its `skin` and hands a press on to the store. CharacterStore sets
 * `skin`, `store` and `source` first and then calls Init, which also reads the stored settings. A
 * press goes to SetCharacter, which comes back through SetHigh on the card that loses the
 * highlight and the one that gains it.
 */
#include "economy/CardUI.h"

#include "economy/CharacterStore.h"
#include "platform/anim/Animator.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(CardUI) {
  t.Field("store", &CardUI::store)
      .Field("portrait", &CardUI::portrait)
      .Field("source", &CardUI::source)
      .Field("soldButton", &CardUI::soldButton)
      .Field("clip", &CardUI::clip)
      .Field("highlight", &CardUI::highlight)
      .Field("nameLabel", &CardUI::nameLabel);
  t.Operation("Init", &CardUI::Init)
      .Operation("click", &CardUI::click)
      .Operation("PlayHover", &CardUI::PlayHover);
}

void CardUI::Init() {
  if (Image* p = portrait.get(); p && !skin.portrait.empty()) p->sprite = skin.portrait;
  if (Text* name = nameLabel.get()) name->SetText(skin.characterName);
  Prefs& prefs = world()->prefs();
  const std::string key = CharacterStore::OwnedKey(skin);
  if (prefs.HasKey(key) && prefs.GetInt(key, 0) == 1) {
    if (Object* badge = soldButton.get()) badge->SetActive(true);
  }
}

void CardUI::click() {
  CharacterStore* s = store.get();
  if (!s) return;
  // ID and name must both match for the press to be dropped; then neither the detail view is
  // rebuilt nor the sound played.
  if (s->skinSelected && s->skinSelected->ID == skin.ID &&
      s->skinSelected->characterName == skin.characterName)
    return;
  s->SetCharacter(skin.ID);
  PlayHover();
}

void CardUI::PlayHover() {
  if (AudioSource* a = source.get(); a && !clip.empty()) a->PlayOneShot(clip);
}

void CardUI::SetHigh(bool high) {
  if (auto* animator = object()->GetComponent<Animator>()) animator->SetBool("High", high);
  if (Object* h = highlight.get()) h->SetActive(high);
}

}  // namespace hollow
