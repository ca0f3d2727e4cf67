/*
 * Builds a full-screen advert card out of UI objects and runs it until it ends. Show makes the
 * whole object tree and returns with the countdown already drawn; Update then adds unscaled time,
 * and Refresh derives both the text and the close button's state from the time elapsed. Click and
 * Close, wired to the two buttons, report to the listener, which is skipped once Detach or Close
 * has cleared it.
 */
#include "platform/ads/LocalAdCard.h"

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace hollow::ads {

HOLLOW_TYPE(LocalAdCard) {
  t.Field("seconds", &LocalAdCard::seconds)
      .Field("rewarded", &LocalAdCard::rewarded)
      .Field("countdownText", &LocalAdCard::countdownText)
      .Field("closeButton", &LocalAdCard::closeButton);
  t.Operation("Close", &LocalAdCard::Close).Operation("Click", &LocalAdCard::Click);
}

namespace {

// A child of `parent` placed at `anchor` (a fraction of the parent) with a size in
// reference pixels.
Object* Place(World& world, Object* parent, const char* name, Vec2 anchor, Vec2 position,
              Vec2 size) {
  Object* o = world.CreateObject(name, parent->transform());
  auto* rect = o->AddComponent<UIRect>();
  rect->SetAnchor(anchor);
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return o;
}

Text* Label(Object* o, const std::string& text, int size, Color color) {
  auto* label = o->AddComponent<Text>();
  label->text = text;
  label->fontSize = size;
  label->color = color;
  return label;
}

}  // namespace

LocalAdCard* LocalAdCard::Show(World& world, const AdCreative& creative, bool rewarded,
                               float seconds, Listener* listener) {
  Object* root = world.CreateObject("AdCard");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortOrder = 1000;
  root->AddComponent<UIRect>();
  auto* backdrop = root->AddComponent<Image>();
  backdrop->color = Color{0.02f, 0.02f, 0.025f, 0.97f};
  auto* card = root->AddComponent<LocalAdCard>();
  card->seconds = seconds;
  card->rewarded = rewarded;
  card->listener_ = listener;
  // The button callbacks keep this Ref rather than the raw pointer and resolve it at each press,
  // so a press that arrives after the card has gone does nothing.
  Ref<LocalAdCard> self(card);
  root->AddComponent<Button>()->onClick.AddListener([self] {
    if (LocalAdCard* c = self.get()) c->Click();
  });

  const Color light{0.88f, 0.85f, 0.78f, 1};
  if (!creative.picture.empty()) {
    auto* picture =
        Place(world, root, "Picture", {0.5f, 0.5f}, {0, 120}, {360, 360})->AddComponent<Image>();
    picture->sprite = creative.picture;
    // The picture must not take pointer hits, so that a press on it still reaches the button on
    // the root.
    picture->raycastTarget = false;
  }
  Label(Place(world, root, "Title", {0.5f, 0.5f}, {0, -130}, {1200, 90}), creative.title, 64,
        light);
  Label(Place(world, root, "Text", {0.5f, 0.5f}, {0, -220}, {1400, 80}), creative.text, 34,
        Color{0.62f, 0.6f, 0.56f, 1});
  card->countdownText = Ref<Text>(
      Label(Place(world, root, "Countdown", {0.5f, 0}, {0, 90}, {800, 60}), "", 32, light));

  Object* close = Place(world, root, "CloseButton", {1, 1}, {-40, -40}, {200, 80});
  close->AddComponent<Image>()->color = Color{0.12f, 0.1f, 0.1f, 0.95f};
  auto* button = close->AddComponent<Button>();
  button->onClick.AddListener([self] {
    if (LocalAdCard* c = self.get()) c->Close();
  });
  card->closeButton = Ref<Button>(button);
  Object* x = Place(world, close, "Label", {0.5f, 0.5f}, {0, 0}, {200, 80});
  Label(x, "Close", 32, light);
  // The countdown label was made with empty text, so this sets the first text and the close
  // button's state without waiting for an Update.
  card->Refresh();
  return card;
}

void LocalAdCard::Update() {
  // The frame that crosses the end still gets past this test and refreshes the card, so the final
  // text is set once and later frames have nothing to do.
  if (closed_ || playedThrough()) return;
  elapsed_ += world()->time().unscaledDeltaTime;
  Refresh();
}

void LocalAdCard::Refresh() {
  // Rounds up, so the number reaches 0 only at the end: with 5 seconds and 1.2 elapsed, 3.8 is
  // shown as 4. The max keeps a frame that overshoots from giving a negative number.
  const int left = static_cast<int>(std::ceil(std::max(0.0f, seconds - elapsed_)));
  if (Text* t = countdownText.get()) {
    if (rewarded) {
      t->SetText(playedThrough() ? "Reward earned" : "Reward in " + std::to_string(left));
    } else {
      t->SetText(playedThrough() ? "" : "Close in " + std::to_string(left));
    }
  }
  if (Button* b = closeButton.get()) b->interactable = rewarded || playedThrough();
}

void LocalAdCard::Close() {
  // Repeats the rule that sets the button's interactable flag, because Close is also a registered
  // operation and can be called without the button.
  if (closed_ || !(rewarded || playedThrough())) return;
  closed_ = true;
  // The listener is taken out before it is called, so the card cannot report to it a second time.
  Listener* listener = std::exchange(listener_, nullptr);
  world()->Destroy(object());
  if (listener) listener->CardClosed(playedThrough());
}

void LocalAdCard::Click() {
  // A click is only reported; the card stays up and its countdown goes on.
  if (!closed_ && listener_) listener_->CardClicked();
}

}  // namespace hollow::ads
