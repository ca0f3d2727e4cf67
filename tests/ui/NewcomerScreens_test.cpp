// What a newcomer is shown in House: the help of the first match and of the pause
// menu, the card at each day's start, and the own death.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "session/PlayerManager.h"
#include "ui/DayCard.h"
#include "ui/DeathScreen.h"
#include "ui/FirstMatchHelp.h"
#include "ui/UIevent.h"

namespace hollow {
namespace {

// Plays the House scene in a World of its own for each test. Preferences and the log belong to
// that World, so they last over a second LoadHouse within a test but not into the next test.
class NewcomerScreensTest : public ::testing::Test {
 protected:
  World world;
  // Makes world the current one for the instance lookups. It must be declared after world, whose
  // address it takes.
  World::Scope scope{&world};

  void LoadHouse() {
    ASSERT_TRUE(world.scenes().LoadScene("House"));
    // Two frames, for the load to take effect and the scene's objects to start before they are
    // looked at.
    Run(0.04f);
    ASSERT_EQ(world.scenes().activeSceneName(), "House");
    // BeginDay uses this instance without a check, so a test calls LoadHouse before it.
    ASSERT_TRUE(PlayerManager::instance);
  }
  // An object by path from a root, inactive ones included.
  Object* At(const std::string& path) {
    // "Canvas/Help/HelpPanel" splits into the root "Canvas" and the rest "Help/HelpPanel". Without
    // a slash, find gives npos, substr returns the whole path, and the root itself is the answer.
    size_t slash = path.find('/');
    for (Transform* t : world.roots()) {
      if (t->object()->name() != path.substr(0, slash)) continue;
      if (slash == std::string::npos) return t->object();
      // When this root lacks the rest of the path the loop goes on, since another root may bear
      // the same name.
      if (Transform* found = t->Find(path.substr(slash + 1))) return found->object();
    }
    return nullptr;
  }
  // Gives false when the object is missing, when it has no Button, or when the button does not
  // take the click.
  bool Press(const std::string& path) {
    Object* o = At(path);
    auto* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->Click();
  }
  void Run(float seconds) {
    // The small margin keeps rounding in the summed float from adding a frame: Run(0.04f) steps at
    // t = 0 and 0.02 and then stops.
    for (float t = 0; t < seconds - 1e-4f; t += 0.02f) world.Step(0.02f);
  }
  void Key(KeyCode code) {
    // Down and up each get a frame, so the press is seen and the key is not left held for later
    // steps.
    world.input().PushKey(code, true);
    world.Step(0.02f);
    world.input().PushKey(code, false);
    world.Step(0.02f);
  }
  // The day begins as the host's "UpdateCurrentDay" makes it begin.
  void BeginDay(int32_t day) {
    PlayerManager::instance->UpdateCurrentDay(day);
    world.Step(0.02f);
  }
  // Looked up at each call, because a new LoadHouse replaces the scene's objects and an old
  // pointer would dangle.
  Object* HelpPanel() { return At("Canvas/Help/HelpPanel"); }
  // The text of an object of the help panel.
  std::string HelpText(const std::string& path) {
    return At("Canvas/Help/HelpPanel/" + path)->GetComponent<hollow::Text>()->text;
  }
};

TEST_F(NewcomerScreensTest, TheHelpShowsAtTheFirstMatchOnceAndAgainFromThePauseMenu) {
  LoadHouse();
  ASSERT_TRUE(HelpPanel());
  Run(1);
  EXPECT_FALSE(HelpPanel()->activeSelf()) << "a scene without a day is no match yet";
  BeginDay(1);
  EXPECT_TRUE(HelpPanel()->activeSelf());
  // The mark is already set while the help is still open, not only when it is closed.
  EXPECT_EQ(world.prefs().GetInt(FirstMatchHelp::kSeenKey), 1);
  EXPECT_EQ(HelpText("Card/Goal"), FirstMatchHelp::kGoal);
  EXPECT_EQ(HelpText("Card/Footer"), FirstMatchHelp::Footer(false));
  Key(KeyCode::Space);
  EXPECT_FALSE(HelpPanel()->activeSelf());

  // The next match on this device starts without it.
  LoadHouse();
  // The mark in the preferences outlasted the scene load, so the same first day now opens no help.
  BeginDay(1);
  Run(0.5f);
  EXPECT_FALSE(HelpPanel()->activeSelf());

  // The pause menu's HELP opens it over the pause; GOT IT goes back to the pause.
  Key(KeyCode::Escape);
  ASSERT_TRUE(At("Canvas/PauseMenu")->activeSelf());
  ASSERT_TRUE(Press("Canvas/PauseMenu/HelpButton"));
  EXPECT_TRUE(HelpPanel()->activeSelf());
  ASSERT_TRUE(Press("Canvas/Help/HelpPanel/Card/CloseButton"));
  EXPECT_FALSE(HelpPanel()->activeSelf());
  // Closing the help must not also close the pause menu beneath it.
  EXPECT_TRUE(At("Canvas/PauseMenu")->activeSelf());
}

TEST_F(NewcomerScreensTest, TheHelpNamesTheControlsOfTheDeviceInUse) {
  using Control = FirstMatchHelp::Control;
  // The order counts too: the comparison is element by element, and the card lists the controls in
  // this order.
  const std::vector<Control> desktop = {{"W A S D", "move"}, {"Mouse", "look"},  {"Shift", "run"},
                                        {"C", "crouch"},     {"E", "use, hide"}, {"Q", "drop"},
                                        {"1 2 3", "emotes"}, {"Tab", "players"}, {"Enter", "chat"},
                                        {"Esc", "pause"}};
  EXPECT_EQ(FirstMatchHelp::Controls(false), desktop);
  const std::vector<Control> touch = {
      {"Stick", "move"},    {"Drag", "look"}, {"RUN", "run"},         {"CROUCH", "crouch"},
      {"USE", "use, hide"}, {"DROP", "drop"}, {"PLAYERS", "players"}, {"CHAT", "chat"}};
  EXPECT_EQ(FirstMatchHelp::Controls(true), touch);
  EXPECT_NE(FirstMatchHelp::Footer(false).find("On a touch screen"), std::string::npos)
      << "a desktop player may hold a phone next time";
  // The touch text must not name a key that a phone does not have.
  EXPECT_EQ(FirstMatchHelp::Footer(true).find("Space"), std::string::npos);

  // On the card, the controls run down two columns, keys beside what they do.
  LoadHouse();
  // The first half of the list goes left and the second right: ten desktop controls give five and
  // five, the eight touch controls below four and four. Keys and actions are separate texts, so
  // their lines must match one to one.
  EXPECT_EQ(HelpText("Card/KeysLeft"), "W A S D\nMouse\nShift\nC\nE");
  EXPECT_EQ(HelpText("Card/ActionsLeft"), "move\nlook\nrun\ncrouch\nuse, hide");
  EXPECT_EQ(HelpText("Card/KeysRight"), "Q\n1 2 3\nTab\nEnter\nEsc");
  EXPECT_EQ(HelpText("Card/ActionsRight"), "drop\nemotes\nplayers\nchat\npause");
  // The finger comes and goes before the card is read, so the touch wording has to stay after the
  // finger is lifted.
  world.input().PushTouch(0, TouchPhase::Began, {100, 100});
  world.Step(0.02f);
  world.input().PushTouch(0, TouchPhase::Ended, {100, 100});
  world.Step(0.02f);
  // A finger on the screen tells a touch screen.
  EXPECT_EQ(HelpText("Card/KeysLeft"), "Stick\nDrag\nRUN\nCROUCH");
  EXPECT_EQ(HelpText("Card/ActionsRight"), "use, hide\ndrop\nplayers\nchat");
  EXPECT_EQ(HelpText("Card/Footer"), FirstMatchHelp::Footer(true));
}

TEST_F(NewcomerScreensTest, ThePauseMenusHelpButtonLiesApartFromItsOtherControls) {
  LoadHouse();
  Key(KeyCode::Escape);
  Object* pause = At("Canvas/PauseMenu");
  Object* help = At("Canvas/PauseMenu/HelpButton");
  ASSERT_TRUE(pause && help && pause->activeSelf());
  UISystem& ui = UISystem::Of(world);
  // Three shapes of screen: 16:9, 4:3 and the long 19.5:9 of a phone. A layout that fits one can
  // overlap on another.
  for (auto [w, h] : {std::pair{1920, 1080}, {1024, 768}, {2340, 1080}}) {
    ui.SetScreenSize(w, h);
    // Must be read after SetScreenSize, as the rectangle is in pixels of the current screen.
    PixelRect mine = UISystem::ScreenRectOf(*help->GetComponent<UIRect>());
    EXPECT_GE(mine.x, 0);
    // Half a pixel is allowed for rounding in the scaled layout.
    EXPECT_LE(mine.xMax(), w + 0.5f);
    EXPECT_LE(mine.yMax(), h + 0.5f);
    // Nothing drawn over it takes its clicks.
    Object* hit = ui.Raycast({mine.x + mine.width / 2, mine.y + mine.height / 2});
    // The ray may end on a child of the button, such as its label, which counts as the button.
    EXPECT_TRUE(hit && (hit == help || hit->transform()->IsChildOf(help->transform())))
        << (hit ? hit->name() : "nothing") << " takes the clicks at " << w << "x" << h;
    // Only the direct children of the pause menu are compared, and each must have a UIRect. A
    // full-size backdrop added as such a child would fail here.
    for (Transform* t : pause->transform()->children()) {
      Object* other = t->object();
      if (other == help) continue;
      PixelRect r = UISystem::ScreenRectOf(*other->GetComponent<UIRect>());
      EXPECT_TRUE(mine.Intersect(r).empty())
          << other->name() << " at " << w << "x" << h << " lies under HELP";
    }
  }
}

TEST_F(NewcomerScreensTest, TheDayCardNamesEachDay) {
  // The rest line counts the days until the last one, where "The last day" replaces "of 5".
  const struct {
    int32_t day;
    const char* title;
    const char* rest;
  } cases[] = {{1, "Day 1", "of 5"},
               {2, "Day 2", "of 5"},
               {4, "Day 4", "of 5"},
               {5, "Day 5", "The last day"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DayCard::DayText(c.day), c.title);
    EXPECT_EQ(DayCard::RestText(c.day, 5), c.rest);
  }
  // The card is opaque up to and including kShowSeconds, at half strength midway through the fade,
  // and at zero from its end on. The value at 60 shows that it does not go below zero.
  EXPECT_EQ(DayCard::Opacity(0), 1);
  EXPECT_EQ(DayCard::Opacity(DayCard::kShowSeconds), 1);
  EXPECT_NEAR(DayCard::Opacity(DayCard::kShowSeconds + DayCard::kFadeSeconds / 2), 0.5f, 1e-4f);
  EXPECT_EQ(DayCard::Opacity(DayCard::kShowSeconds + DayCard::kFadeSeconds), 0);
  EXPECT_EQ(DayCard::Opacity(60), 0);
}

TEST_F(NewcomerScreensTest, TheDayCardShowsAsEachDayStartsAndFades) {
  LoadHouse();
  Object* card = At("Canvas/DayCard/Card");
  ASSERT_TRUE(card);
  Text* day = At("Canvas/DayCard/Card/Day")->GetComponent<Text>();
  Text* rest = At("Canvas/DayCard/Card/Rest")->GetComponent<Text>();
  // The alpha set in the scene, read before any day has begun. The fade works relative to it, so
  // it need not be 1.
  const float full = day->color.a;
  Run(1);
  EXPECT_FALSE(card->activeSelf());
  // Two days in one scene: the second round proves that the card comes back at full alpha after it
  // has faded out.
  for (int32_t n : {2, 5}) {
    SCOPED_TRACE("day " + std::to_string(n));
    BeginDay(n);
    ASSERT_TRUE(card->activeSelf());
    EXPECT_EQ(day->text, DayCard::DayText(n));
    EXPECT_EQ(rest->text, DayCard::RestText(n, PlayerManager::instance->maxDay));
    EXPECT_EQ(day->color.a, full);
    // This stops about midway through the fade, where half the alpha is expected. The bounds of a
    // quarter and three quarters leave room for the frames not landing exactly there.
    Run(DayCard::kShowSeconds + DayCard::kFadeSeconds / 2);
    EXPECT_TRUE(card->activeSelf());
    EXPECT_LT(day->color.a, full * 0.75f);
    EXPECT_GT(day->color.a, full * 0.25f);
    // The other half of the fade and a few frames more, so the card is surely past its end.
    Run(DayCard::kFadeSeconds / 2 + 0.1f);
    EXPECT_FALSE(card->activeSelf());
  }
}

TEST_F(NewcomerScreensTest, TheDeathLineNamesWhatHappened) {
  EXPECT_EQ(DeathScreen::LineFor(1), "The monster caught you");
  EXPECT_EQ(DeathScreen::LineFor(0), "You fell to your death");
  // A kind that is not known gets an empty line, not the text of another death.
  EXPECT_EQ(DeathScreen::LineFor(2), "");
  EXPECT_EQ(DeathScreen::LineFor(-1), "");
}

TEST_F(NewcomerScreensTest, EachDeathShowsItsScreen) {
  // Kind 1 alone has the sound and the shaking face. Kind 3 stands for a death without a line,
  // where the screen must stay without text.
  const struct {
    int32_t kind;
    const char* line;  // empty: none
    float lineAfter;   // s
    bool sting;
  } cases[] = {{1, "The monster caught you", DeathScreen::kCaughtLineDelay, true},
               {0, "You fell to your death", DeathScreen::kFallLineDelay, false},
               {3, "", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    LoadHouse();
    // Fetched in each round, since LoadHouse has just rebuilt the scene.
    DeathScreen* screen = DeathScreen::instance;
    ASSERT_TRUE(screen && screen->face && screen->line && screen->source);
    EXPECT_EQ(screen->face->object()->GetComponent<Image>()->sprite, "jumpscare/Monster.png");
    // The sprite is only a name, so the picture is also looked for on disk.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(HOLLOW_CONTENT_DIR) / "textures" /
                                        "jumpscare" / "Monster.png"));
    Object* line = screen->line->object();
    // A copy taken before Show, to compare with while the face shakes and after it has settled.
    const Vec2 rest = screen->face->anchoredPosition;
    // The two calls count differently: kind 1 passes 0 here, kinds 0 and 3 pass 1, while Show
    // takes the kind itself.
    UIevent::instance->OpenJumpscare(c.kind == 1 ? 0 : 1);
    screen->Show(c.kind);
    Run(0.1f);
    EXPECT_EQ(screen->source->isPlaying(), c.sting);
    EXPECT_EQ(screen->shaking(), c.sting);
    EXPECT_EQ(screen->face->anchoredPosition != rest, c.sting);
    EXPECT_FALSE(line->activeSelf());
    // The longer of the two times, so that both the shake is over and the line is due. The 0.1 s
    // already run is the margin.
    Run(std::max(c.lineAfter, DeathScreen::kShakeSeconds));
    EXPECT_FALSE(screen->shaking());
    EXPECT_EQ(screen->face->anchoredPosition, rest) << "the face comes back to rest";
    // An empty string in the table means that the line must stay hidden.
    EXPECT_EQ(line->activeSelf(), *c.line != '\0');
    if (*c.line) {
      EXPECT_EQ(screen->line->text, c.line);
    }
    Run(UIevent::kDeathSeconds);
    EXPECT_FALSE(line->activeSelf()) << "gone with the jumpscare";
  }
  // Checked once for the three rounds, as the log belongs to the World and not to the scene.
  EXPECT_FALSE(world.log().Contains("silent"));
}

}  // namespace
}  // namespace hollow
