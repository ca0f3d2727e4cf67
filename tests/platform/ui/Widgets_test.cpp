/*
 * Exercises the UI controls from outside: simulated pointer, wheel, text and key events go in, and
 * values, announced events, hit tests and the drawing list are compared with numbers worked out by
 * hand. The fixtures place their control through UiHarness and collect its events in vectors, so a
 * test can check what was announced and in which order. An event takes effect in a frame, so the
 * pushes made directly on the input are followed by Frame(). Most coordinates are plain pixels
 * because the harness screen matches its canvas; tests that change the screen size work out their
 * own scale. The last test leaves the harness out and builds its World from scene text.
 */
#include <gtest/gtest.h>

#include "platform/engine/SceneParser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiHarness.h"

namespace hollow {
namespace {

// The size check comes first because the loop indexes `want` by the length of `got`. A failed
// ASSERT returns from this helper alone, so the calling test carries on after it.
void ExpectValues(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

// ---- slider: 1000 reference pixels wide from x = 100

class SliderTest : public testing::Test {
 protected:
  SliderTest() {
    // With this placement a pointer at x stands for the fraction (x - 100) / 1000 of the range,
    // which is how the expected values below are worked out.
    slider = h.AddControl<Slider>("Volume", 100, 500, 1000, 40);
    slider->onValueChanged.AddListener([this](const Value& v) { changes.push_back(*v.asFloat()); });
  }
  UiHarness h;
  Slider* slider;
  std::vector<float> changes;
};

TEST_F(SliderTest, PressJumpsAndDragFollowsThePointerWithinTheRange) {
  slider->minValue = -80;
  slider->maxValue = 20;
  // (350 - 100) / 1000 = 0.25 of a range of 100 starting at -80, so -80 + 25 = -55.
  h.MouseDown({350, 520});
  EXPECT_NEAR(slider->value, -55, 1e-3);
  h.MouseMove({353, 520});  // follows from the first movement, no drag threshold
  EXPECT_NEAR(slider->value, -54.7f, 1e-3);
  // y = 900 is far above the slider's 500..540, but x = 850 still gives 0.75 of the range: -80 +
  // 75 = -5.
  h.MouseMove({850, 900});  // off the slider still drags it
  EXPECT_NEAR(slider->value, -5, 1e-3);
  // Past either end the fraction is held at 0 or 1, so the value rests exactly on a limit.
  h.MouseMove({5000, 520});
  EXPECT_FLOAT_EQ(slider->value, 20);
  h.MouseMove({-300, 520});
  EXPECT_FLOAT_EQ(slider->value, -80);
  h.MouseUp({-300, 520});
  h.MouseMove({600, 520});  // released: moving over it changes nothing
  EXPECT_FLOAT_EQ(slider->value, -80);
  // One entry for each change, in order; the release and the move after it add none.
  ExpectValues(changes, {-55, -54.7f, -5, 20, -80});
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0);
}

TEST_F(SliderTest, WholeNumbersRoundAndOnlyChangesAreAnnounced) {
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  h.MouseDown({100 + 340, 520});  // 3.4
  EXPECT_EQ(slider->value, 3);
  h.MouseMove({100 + 360, 520});  // 3.6
  EXPECT_EQ(slider->value, 4);
  h.MouseMove({100 + 420, 520});  // 4.2: still 4, no event
  h.MouseUp({100 + 420, 520});
  EXPECT_EQ(changes, (std::vector<float>{3, 4}));
  // A value set from code is rounded and announced just like a dragged one: 7.5 becomes 8.
  // SetValueWithoutNotify stores 2 silently, so the list below still ends with 8.
  slider->SetValue(7.5f);
  EXPECT_EQ(slider->value, 8);
  slider->SetValueWithoutNotify(2);
  EXPECT_EQ(changes, (std::vector<float>{3, 4, 8}));
}

TEST_F(SliderTest, NotInteractableIgnoresThePointerAndVisualsFollowTheValue) {
  // Both rects are children of the slider, which positions them through their anchors as fractions
  // of its own width, so no pixel sizes need to be known here.
  auto* fill = h.Add("Fill", 0, 0, 0, 0, slider->object())->GetComponent<UIRect>();
  auto* handle = h.Add("Handle", 0, 0, 30, 30, slider->object())->GetComponent<UIRect>();
  slider->fillRect = Ref<UIRect>(fill);
  slider->handleRect = Ref<UIRect>(handle);
  // This shuts out the pointer alone: the click at the middle leaves 0, while SetValue below still
  // works and still moves the fill and the handle.
  slider->interactable = false;
  h.Click({600, 520});
  EXPECT_EQ(slider->value, 0);
  slider->SetValue(0.25f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
  EXPECT_FLOAT_EQ(handle->anchorMin.x, 0.25f);
  EXPECT_FLOAT_EQ(handle->anchorMax.x, 0.25f);
}

// ---- toggles

TEST(ToggleTest, AClickFlipsAndAGroupKeepsOneOn) {
  UiHarness h;
  auto* group = h.world.CreateObject("Group")->AddComponent<ToggleGroup>();
  std::vector<Toggle*> t;
  std::vector<std::string> events;
  for (int i = 0; i < 3; ++i) {
    // The toggles start at x = 100, 300 and 500 and are 100 wide, so tap(i) below hits the middle
    // of toggle i at 150 + 200 i.
    t.push_back(h.AddControl<Toggle>("T" + std::to_string(i), 100 + 200 * i, 100, 100, 100));
    t[i]->group = Ref<ToggleGroup>(group);
    // `i` is captured by value because the listener outlives the loop step; `events` is shared by
    // reference so that the order across the toggles is recorded.
    t[i]->onValueChanged.AddListener([&events, i](const Value& v) {
      events.push_back(std::to_string(i) + (*v.asBool() ? " on" : " off"));
    });
  }
  auto tap = [&](int i) { h.Click({150.0f + 200 * i, 150}); };
  auto states = [&] { return std::vector<bool>{t[0]->isOn, t[1]->isOn, t[2]->isOn}; };

  tap(0);
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
  tap(1);
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
  tap(1);  // the only one on stays on
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
  // The toggle that loses its place reports "0 off" before the new one reports "1 on". The third
  // tap changed no state and so left no entry.
  EXPECT_EQ(events, (std::vector<std::string>{"0 on", "0 off", "1 on"}));

  // With this set the group accepts having nothing on, so the same tap that was refused above now
  // switches toggle 1 off.
  group->allowSwitchOff = true;
  tap(1);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));

  // Outside a group a toggle just flips; not interactable, it stays.
  auto* alone = h.AddControl<Toggle>("Mute", 100, 600, 100, 100);
  auto* check = h.Add("Check", 0, 0, 50, 50, alone->object())->AddComponent<Image>();
  alone->graphic = Ref<Image>(check);
  // Setting the state silently must still update the graphic, which is why the check mark is
  // tested before any click.
  alone->SetIsOnWithoutNotify(true);
  EXPECT_TRUE(check->enabled());
  h.Click({150, 650});
  EXPECT_FALSE(alone->isOn);
  EXPECT_FALSE(check->enabled());
  alone->interactable = false;
  h.Click({150, 650});
  EXPECT_FALSE(alone->isOn);
}

// ---- text fields

class InputFieldTest : public testing::Test {
 protected:
  // The field writes what is typed into `shown` and hides `hint` while there is text. Both are
  // children of the field and are tied to it through the two Refs.
  InputFieldTest() {
    field = h.AddControl<InputField>("RoomName", 100, 100, 600, 80);
    shown = h.AddControl<Text>("Text", 0, 0, 600, 80, field->object());
    hint = h.AddControl<Text>("Placeholder", 0, 0, 600, 80, field->object());
    field->textComponent = Ref<Text>(shown);
    field->placeholder = Ref<Text>(hint);
    field->onValueChanged.AddListener([this](const Value& v) { changes.push_back(*v.asString()); });
    field->onEndEdit.AddListener([this](const Value& v) { ends.push_back(*v.asString()); });
  }
  void Type(const std::string& s) {
    // PushText returns false for text it refuses, so a bad string in a test shows up here and not
    // as a puzzling field value later.
    ASSERT_TRUE(h.world.input().PushText(s));
    h.Frame();
  }
  void Key(KeyCode k) {
    // Press and release go into separate frames, so the field sees a complete key stroke with the
    // key held for one frame.
    h.world.input().PushKey(k, true);
    h.Frame();
    h.world.input().PushKey(k, false);
    h.Frame();
  }
  // Before the harness: its World fires the end of an edit into them as it goes.
  std::vector<std::string> changes, ends;
  UiHarness h;
  InputField* field;
  Text* shown;
  Text* hint;
};

TEST_F(InputFieldTest, TypingGoesInOnlyWhileFocusedAndReturnEndsTheEdit) {
  Type("lost");  // nobody has the keyboard
  EXPECT_EQ(field->text, "");
  h.Click({300, 140});
  ASSERT_TRUE(field->isFocused());
  Type("Ayla");
  // The tab and the line break are dropped, and the rest arrives as one change: the whole push
  // gives a single entry in `changes`.
  Type("'s\tRoom\n");  // tabs and line breaks are not part of a line
  EXPECT_EQ(field->text, "Ayla'sRoom");
  EXPECT_EQ(shown->text, "Ayla'sRoom");
  EXPECT_FALSE(hint->enabled());
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->text, "Ayla'sRoo");
  Key(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  Type("x");
  EXPECT_EQ(field->text, "Ayla'sRoo");
  // Neither "lost" nor "x" left a trace, since the field had no keyboard at those moments; the
  // backspace counts as a change of its own.
  EXPECT_EQ(changes, (std::vector<std::string>{"Ayla", "Ayla'sRoom", "Ayla'sRoo"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"Ayla'sRoo"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCharactersAndBackspaceTakesAWholeOne) {
  // The limit is in characters, not bytes: İ takes two bytes in UTF-8, yet İ, S, İ, M and the
  // space make exactly five, and the rest of the push is cut off.
  field->characterLimit = 5;
  h.Click({300, 140});
  Type("İSİM GİR");
  EXPECT_EQ(field->text, "İSİM ");
  Type("x");
  EXPECT_EQ(field->text, "İSİM ");
  // The first two strokes remove the space and the M. The third must take both bytes of İ, or the
  // field would be left with broken UTF-8.
  Key(KeyCode::Backspace);
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->text, "İSİ");
  Key(KeyCode::Backspace);
  EXPECT_EQ(field->text, "İS");
  // Text set from code is cut to the limit too, not just typed text.
  field->SetText("abcdefgh");
  EXPECT_EQ(field->text, "abcde");
  EXPECT_FALSE(h.world.input().PushText("\xC4"));  // half a character is refused
}

TEST_F(InputFieldTest, AHeldBackspaceDeletesAsTheSystemRepeatsItNotOncePerFrame) {
  h.Click({300, 140});
  Type("abcdefgh");
  Input& input = h.world.input();
  // The key goes down once and stays down. The press itself deletes one character, and after that
  // deletion depends on repeat events, not on the number of frames.
  input.PushKey(KeyCode::Backspace, true);
  h.Frame();
  EXPECT_EQ(field->text, "abcdefg");
  h.Frame();  // held, no repeat yet: nothing more goes
  h.Frame();
  EXPECT_EQ(field->text, "abcdefg");
  input.PushKeyRepeat(KeyCode::Backspace);
  h.Frame();
  EXPECT_EQ(field->text, "abcdef");
  // A slow frame with three repeats takes three characters.
  for (int i = 0; i < 3; ++i) input.PushKeyRepeat(KeyCode::Backspace);
  h.Frame();
  EXPECT_EQ(field->text, "abc");
  // Five repeats meet three characters: deletion stops at the empty text and the surplus has no
  // effect.
  for (int i = 0; i < 5; ++i) input.PushKeyRepeat(KeyCode::Backspace);
  h.Frame();
  EXPECT_EQ(field->text, "");
  input.PushKey(KeyCode::Backspace, false);
  h.Frame();
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEditAndPasswordsShowBullets) {
  field->password = true;
  auto* send = h.AddControl<Button>("Send", 800, 100, 200, 80);
  std::string sentWith;
  // Records the field's text at the moment of the click, to show that ending the edit by pressing
  // the button leaves the text in place for the button's listener.
  send->onClick.AddListener([&] { sentWith = field->text; });
  h.Click({300, 140});
  // Five characters but six bytes, since ş takes two; a count of bytes would show six bullets.
  Type("şifre");
  // One bullet a character, however many bytes it takes.
  EXPECT_EQ(shown->text, "•••••");
  EXPECT_EQ(field->DisplayText(), "•••••");
  h.Click({900, 140});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"şifre"}));
  EXPECT_EQ(sentWith, "şifre");

  // A field that is not interactable takes no keyboard; one switched off gives it back.
  field->interactable = false;
  h.Click({300, 140});
  EXPECT_FALSE(field->isFocused());
  field->interactable = true;
  h.Click({300, 140});
  ASSERT_TRUE(field->isFocused());
  // Deactivating the object of a focused field ends its edit, so a second entry lands in `ends`.
  // The refused click above never began an edit and added none.
  field->object()->SetActive(false);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends.size(), 2u);
}

// ---- drop-downs

class DropdownTest : public testing::Test {
 protected:
  DropdownTest() {
    dropdown = h.AddControl<Dropdown>("MaxPlayers", 100, 600, 300, 50);
    caption = h.AddControl<Text>("Label", 0, 0, 300, 50, dropdown->object());
    dropdown->options = {"2", "3", "4", "5"};
    dropdown->captionText = Ref<Text>(caption);
    dropdown->onValueChanged.AddListener([this](const Value& v) { changes.push_back(*v.asInt()); });
    // Nothing here fills the caption by hand; a frame passes before the first test expects to read
    // "2" in it.
    h.Frame();
  }
  UiHarness h;
  Dropdown* dropdown;
  Text* caption;
  std::vector<int> changes;
};

TEST_F(DropdownTest, AClickOpensTheListAndAClickOnARowPicksIt) {
  EXPECT_EQ(caption->text, "2");
  h.Click({250, 625});
  ASSERT_TRUE(dropdown->expanded());
  EXPECT_EQ(h.ui.expandedDropdown(), dropdown);
  // Rows of the control's height hang below it: option i at y = 600 - 50 (i + 1).
  h.Click({250, 600 - 50 * 3 + 25});
  EXPECT_FALSE(dropdown->expanded());
  EXPECT_EQ(dropdown->value, 2);
  EXPECT_EQ(caption->text, "4");
  EXPECT_EQ(changes, (std::vector<int>{2}));

  // Picking the same option again announces nothing.
  h.Click({250, 625});
  h.Click({250, 600 - 50 * 3 + 25});
  EXPECT_EQ(changes, (std::vector<int>{2}));
}

TEST_F(DropdownTest, AClickOutsideOnlyClosesTheList) {
  auto* behind = h.AddControl<Button>("Behind", 1000, 100, 200, 200);
  int clicks = 0;
  behind->onClick.AddListener([&] { ++clicks; });
  h.Click({250, 625});
  ASSERT_TRUE(dropdown->expanded());
  // While the list is open, a point outside it hits nothing, even with a button there. That is why
  // the next click closes the list without reaching the button, and the one after it counts.
  EXPECT_EQ(h.ui.Raycast({1100, 200}), nullptr);
  h.Click({1100, 200});
  EXPECT_FALSE(dropdown->expanded());
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(changes.empty());
  h.Click({1100, 200});
  EXPECT_EQ(clicks, 1);
}

TEST_F(DropdownTest, ValuesAreKeptWithinTheOptionsAndAShortScreenScrollsTheList) {
  // An index beyond the four options is pulled to the nearest valid one, 9 to 3 and -2 to 0, and
  // the listener hears the corrected index.
  dropdown->SetValue(9);
  EXPECT_EQ(dropdown->value, 3);
  EXPECT_EQ(caption->text, "5");
  dropdown->SetValue(-2);
  EXPECT_EQ(dropdown->value, 0);
  EXPECT_EQ(changes, (std::vector<int>{3, 0}));

  // A screen with room for two rows below and none above: two rows show, the wheel moves them.
  h.canvas->GetComponent<Canvas>()->matchWidthOrHeight = 0;  // still one pixel per pixel
  h.ui.SetScreenSize(1920, 150);
  // The control now covers y = 100..150: 100 pixels remain below it, which is two rows of 50, and
  // nothing above.
  dropdown->object()->GetComponent<UIRect>()->anchoredPosition = {100, 100};
  dropdown->options = {"a", "b", "c", "d", "e", "f"};
  PixelRect self{100, 100, 300, 50};
  dropdown->Show();
  Dropdown::ListLayout list = dropdown->Layout(self, 150);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.first, 0);
  EXPECT_EQ(list.area, (PixelRect{100, 0, 300, 100}));
  // Each step moves the list by one row, here from 0 to 3. Another three would give 6, but with
  // six options and two visible rows the first row can be at most 6 - 2 = 4.
  h.Wheel({250, 75}, -3);
  EXPECT_EQ(dropdown->Layout(self, 150).first, 3);
  h.Wheel({250, 75}, -3);  // no further than the last row
  EXPECT_EQ(dropdown->Layout(self, 150).first, 4);
  h.Wheel({250, 75}, 1);
  EXPECT_EQ(dropdown->Layout(self, 150).first, 3);
  // The lower visible row spans y = 0..50. With row 3 at the top, it holds option 3 + 1 = 4.
  h.Click({250, 25});  // the second row: option 4
  EXPECT_EQ(dropdown->value, 4);

  // Without options there is no valid index left, so the caption goes blank and any value set
  // falls back to 0.
  dropdown->ClearOptions();
  EXPECT_EQ(caption->text, "");
  dropdown->SetValue(3);
  EXPECT_EQ(dropdown->value, 0);
}

// ---- scroll views: a viewport of 400 x 300 at (100, 100) over content 1000 high

class ScrollTest : public testing::Test {
 protected:
  ScrollTest() {
    scroll = h.AddControl<ScrollRect>("Rooms", 100, 100, 400, 300);
    h.world.Find("Canvas/Rooms")->AddComponent<Image>();
    Object* c = h.world.CreateObject("Content", scroll->transform());
    content = c->AddComponent<UIRect>();
    // Anchored along the viewport's top edge with its pivot at the top, the content takes the
    // viewport's width, and anchoredPosition.y is the distance scrolled down: 0 at the top, 1000 -
    // 300 = 700 at the end.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 1000};
    scroll->content = Ref<UIRect>(content);
    // A row near the bottom of the content, out of view at first.
    entry = h.AddControl<Button>("Entry", 0, 50, 400, 100, c);
    entry->onClick.AddListener([this] { ++clicks; });
  }
  UiHarness h;
  ScrollRect* scroll;
  UIRect* content;
  Button* entry;
  int clicks = 0;
};

TEST_F(ScrollTest, WheelAndDragMoveTheContentWithinItsEnds) {
  // The normalized position runs the other way from the offset: 1 is the top and 0 the bottom.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5);
  // Five steps move 200 pixels, 40 a step, which leaves 1 - 200 / 700 of the way.
  h.Wheel({300, 250}, -5);  // towards the user: further down
  EXPECT_NEAR(content->anchoredPosition.y, 200, 1e-3);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 200.0f / 700, 1e-4);
  // A hundred steps would be 4000 pixels; the offset stops at 700, and scrolling back stops at 0
  // in the same way.
  h.Wheel({300, 250}, -100);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5);
  EXPECT_NEAR(content->anchoredPosition.y, 700, 1e-3);
  h.Wheel({300, 250}, 1000);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3);

  // 200 pixels of drag give 200 pixels of scroll, so no distance is lost at the start of the drag.
  h.Drag({300, 150}, {300, 350});  // finger up: the content goes up with it
  EXPECT_NEAR(content->anchoredPosition.y, 200, 1e-3);
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition.y, 350, 1e-3);
  h.Wheel({1500, 250}, 5);  // not over it
  EXPECT_NEAR(content->anchoredPosition.y, 350, 1e-3);
}

TEST_F(ScrollTest, RowsOutsideTheViewportAreNotHitAndDraggingDoesNotClick) {
  // The entry lies 50..150 above the content's bottom, i.e. screen y -550..-450: hidden.
  PixelRect r = entry->GetComponent<UIRect>()->ScreenRect(1920, 1080);
  EXPECT_LT(r.yMax(), 100);
  scroll->SetVerticalNormalizedPosition(0);  // now at screen y 150..250
  r = entry->GetComponent<UIRect>()->ScreenRect(1920, 1080);
  EXPECT_NEAR(r.y, 150, 1e-3);
  h.Click({300, 200});
  EXPECT_EQ(clicks, 1);
  // The entry travels down with the pointer, from 150..250 to 50..150, and the offset falls from
  // 700 to 600. The press began on the entry, but having become a drag it no longer counts as a
  // click.
  h.Drag({300, 200}, {300, 100});
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(content->anchoredPosition.y, 600, 1e-3);

  // Part of a row sticking out of the viewport is not hit there.
  scroll->SetVerticalNormalizedPosition(1 - 620.0f / 700);  // entry at screen y 70..170
  // The viewport begins at y = 100, so the entry's strip from 70 to 100 is clipped away; 80 falls
  // in that strip and 120 in the visible part.
  EXPECT_EQ(h.ui.Raycast({300, 80}), nullptr);
  EXPECT_EQ(h.ui.Raycast({300, 120}), entry->object());
}

// ---- the drawing list

TEST(DrawListTest, ListsVisibleControlsBackToFrontWithTheirState) {
  UiHarness h(960, 540);  // half the reference size
  auto* panel = h.AddControl<Image>("Panel", 0, 0, 1920, 1080);
  // The panel covers the whole canvas; not being a raycast target, it must stay un-hovered even
  // with the pointer inside it.
  panel->raycastTarget = false;
  auto* button = h.AddControl<Button>("Start", 100, 100, 400, 100);
  auto* label = h.AddControl<Text>("Label", 0, 0, 400, 100, button->object());
  label->text = "<color=green>READY</color>";
  // This and the two other leftovers below are absent from the list for different reasons: an
  // inactive object, a disabled component, and a rect without a control. The toggle that is not
  // interactable is still listed.
  auto* hidden = h.AddControl<Image>("Hidden", 0, 0, 10, 10);
  hidden->object()->SetActive(false);
  auto* off = h.AddControl<Image>("Off", 0, 0, 10, 10);
  off->setEnabled(false);
  auto* toggle = h.AddControl<Toggle>("Private", 600, 100, 100, 100);
  toggle->interactable = false;
  h.Add("Empty", 0, 0, 10, 10);  // a rect with nothing on it

  h.MouseDown({150, 75});  // on the button, in screen pixels
  std::vector<DrawItem> list = h.ui.DrawList();
  std::vector<std::string> names;
  for (const DrawItem& item : list) names.push_back(item.object->name());
  // A parent comes before its children and siblings keep their order, so Label sits between Start
  // and Private although Private is a sibling of Start.
  EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Start", "Label", "Private"}));

  const DrawItem& b = list[1];
  EXPECT_EQ(b.button, button);
  // Rects are in screen pixels: 100, 100, 400, 100 in reference pixels, times the scale of 0.5.
  EXPECT_EQ(b.rect, (PixelRect{50, 50, 200, 50}));
  EXPECT_FLOAT_EQ(b.scale, 0.5f);
  EXPECT_TRUE(b.hovered);
  EXPECT_TRUE(b.pressed);
  EXPECT_TRUE(b.raycastTarget);
  EXPECT_EQ(list[2].text, label);
  EXPECT_FALSE(list[2].raycastTarget);
  EXPECT_FALSE(list[2].hovered);  // the pointer is over its parent, not over it
  EXPECT_FALSE(list[2].pressed);
  EXPECT_EQ(list[0].image, panel);
  EXPECT_FALSE(list[0].hovered);
  EXPECT_EQ(list[3].toggle, toggle);
  EXPECT_FALSE(list[3].interactable);

  h.MouseMove({800, 400});  // off it, still pressed
  list = h.ui.DrawList();
  EXPECT_FALSE(list[1].hovered);
  // The mouse button is still down, but an item shows as pressed only while the pointer is over
  // it.
  EXPECT_FALSE(list[1].pressed);
}

TEST(DrawListTest, AnOpenDropdownAddsItsRowsLast) {
  UiHarness h;
  auto* d = h.AddControl<Dropdown>("Mode", 100, 800, 300, 50);
  d->options = {"NORMAL", "HARD", "EXPERT", "PRACTISE"};
  d->value = 1;
  // A full-screen image that comes after the dropdown in the hierarchy. The rows must still follow
  // it in the list, so that an open list is drawn on top.
  h.AddControl<Image>("Later", 0, 0, 1920, 1080)->raycastTarget = false;
  d->Show();
  // y = 660 lies in row 2, which spans 650..700; so hovering marks option 2 while selection stays
  // on option 1.
  h.MouseMove({250, 800 - 50 * 3 + 10});
  std::vector<DrawItem> list = h.ui.DrawList();
  // Two controls, then four rows, which is why the loop starts at index 2.
  ASSERT_EQ(list.size(), 2u + 4u);
  EXPECT_TRUE(list[0].focused);
  for (int i = 0; i < 4; ++i) {
    const DrawItem& row = list[2 + i];
    EXPECT_EQ(row.kind, DrawItem::Kind::DropdownOption);
    EXPECT_EQ(row.dropdown, d);
    EXPECT_EQ(row.option, i);
    EXPECT_EQ(row.selected, i == 1);
    EXPECT_EQ(row.hovered, i == 2);
    EXPECT_EQ(row.rect, (PixelRect{100, 800.0f - 50 * (i + 1), 300, 50}));
  }
}

TEST(DrawListTest, AWorldSpaceCanvasIsListedApartInItsOwnPixelsAroundItsObject) {
  UiHarness h;
  h.AddControl<Image>("Screen", 0, 0, 100, 100);
  Object* tag = h.world.CreateObject("NameTag");
  tag->transform()->setPosition({3, 2, 1});
  auto* rect = tag->AddComponent<UIRect>();
  rect->sizeDelta = {400, 50};
  // With the pivot at the middle of the bottom edge, the rect runs from -200 to 200 across and
  // from 0 to 50 up, measured from the object.
  rect->pivot = {0.5f, 0};
  Canvas* canvas = tag->AddComponent<Canvas>();
  canvas->worldSpace = true;
  auto* name = tag->AddComponent<Text>();
  // Made a raycast target on purpose: the empty raycast below then shows that a world-space canvas
  // is left out of pointer tests regardless.
  name->raycastTarget = true;
  auto* badge = h.AddControl<Image>("Badge", 0, 0, 40, 50, tag);

  std::vector<std::string> screen;
  for (const DrawItem& item : h.ui.DrawList()) screen.push_back(item.object->name());
  EXPECT_EQ(screen, (std::vector<std::string>{"Screen"}));
  EXPECT_EQ(h.ui.Raycast({1, 1}), h.canvas->transform()->GetChild(0)->object());
  EXPECT_EQ(h.ui.Raycast({960, 540}), nullptr) << "nothing of it takes the pointer";

  ASSERT_EQ(h.ui.WorldCanvases(), (std::vector<const Canvas*>{canvas}));
  std::vector<DrawItem> items = h.ui.DrawListOf(*canvas);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, name);
  EXPECT_EQ(items[0].rect, (PixelRect{-200, 0, 400, 50})) << "the pivot on the object";
  EXPECT_EQ(items[1].image, badge);
  EXPECT_EQ(items[1].rect, (PixelRect{-200, 0, 40, 50}));
  EXPECT_FLOAT_EQ(items[1].scale, 1);

  canvas->worldSpace = false;  // now it is one more screen
  EXPECT_TRUE(h.ui.WorldCanvases().empty());
  EXPECT_TRUE(h.ui.DrawListOf(*canvas).empty());
  // The tag's text and badge join the screen's one image: 1 + 2 = 3.
  EXPECT_EQ(h.ui.DrawList().size(), 3u);
}

TEST(WidgetsSceneTest, SceneFilesSetControlFieldsAndWireTheirEvents) {
  std::string error;
  auto data = SceneParser::Parse(R"({"objects": [{"name": "Menu", "components": [
      {"type": "Canvas"}], "children": [
      {"name": "Caption", "id": "caption", "components": [{"type": "Text"}]},
      {"name": "Mode", "components": [{"type": "Dropdown", "fields": {
        "options": ["NORMAL", "HARD"], "value": 1, "captionText": {"ref": "caption"},
        "onValueChanged": [{"target": "caption", "component": "Text", "operation": "SetText",
                            "argument": "changed"}]}}]},
      {"name": "Sens", "components": [{"type": "Slider", "fields": {
        "minValue": 50, "maxValue": 500, "value": 250, "wholeNumbers": true}}]},
      {"name": "Mute", "components": [{"type": "Toggle", "fields": {"isOn": true}}]},
      {"name": "Name", "components": [{"type": "InputField", "fields": {
        "characterLimit": 12, "password": false}}]},
      {"name": "Stick", "components": [{"type": "Joystick", "fields": {"forwardKey": 273}}]}]}]})",
                                 "menu.json", error);
  // `data` is dereferenced just below, so a parse failure has to stop the test here; the parser's
  // message is printed with it.
  ASSERT_TRUE(data) << error;
  World world;
  world.Build(*data);
  // The caption is read after one step, by which time the reference to it is resolved and it shows
  // option 1 of the list.
  world.Step(0.016f);
  EXPECT_EQ(world.Find("Menu/Caption")->GetComponent<Text>()->text, "HARD");
  world.Find("Menu/Mode")->GetComponent<Dropdown>()->SetValue(0);
  // The dropdown and the wired SetText both target this Text. Reading "changed" and not "NORMAL"
  // shows that the event has the last word over the dropdown's own caption.
  EXPECT_EQ(world.Find("Menu/Caption")->GetComponent<Text>()->text, "changed");
  auto* sens = world.Find("Menu/Sens")->GetComponent<Slider>();
  EXPECT_EQ(sens->value, 250);
  EXPECT_TRUE(world.Find("Menu/Mute")->GetComponent<Toggle>()->isOn);
  EXPECT_EQ(world.Find("Menu/Name")->GetComponent<InputField>()->characterLimit, 12);
  // The scene gives the key as a plain number, and 273 has to arrive as the matching KeyCode.
  EXPECT_EQ(world.Find("Menu/Stick")->GetComponent<Joystick>()->forwardKey, KeyCode::UpArrow);
}

}  // namespace
}  // namespace hollow
