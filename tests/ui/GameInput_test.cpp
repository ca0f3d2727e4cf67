/*
 * Exercises key bindings from the settings file to the key press: defaults, loading, rebinding,
 * saving, and what becomes of a damaged file. The file tests write bytes, call Open to build a
 * World that has loaded them by the time it returns, then compare keys, captions, log entries and
 * the files left behind. Worlds opened within one test share a folder, which is how persistence is
 * checked. Pushed input takes effect at the next Step, so a press is followed by a step before its
 * result is read.
 */
#include "ui/GameInput.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "ui/UiFixture.h"

namespace hollow {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A key settings screen with four movement buttons (two sharing "Left") in a World
// whose data folder is a temporary one.
class GameInputTest : public ::testing::Test {
 protected:
  // The raw pointers refer to objects inside world, so they are valid only while this Screen
  // lives. Returning it by value moves the unique_ptr and leaves them pointing at the same
  // objects.
  struct Screen {
    std::unique_ptr<World> world;
    GameInput* manager = nullptr;
    std::vector<InputComponent*> buttons;
  };

  Screen Open(bool start = true) {
    Screen s;
    s.world = std::make_unique<World>(WorldOptions{"keys", "", dir.prefs()});
    // Covers the construction only. It ends when Open returns, so a test that needs a current
    // World opens its own scope.
    World::Scope scope(s.world.get());
    s.manager = s.world->CreateObject("Keys")->AddComponent<GameInput>();
    // The two "Left" entries differ in their default key, so a test can tell which of the two
    // buttons gave an answer.
    const std::pair<const char*, KeyCode> actions[] = {
        {"Forward", KeyCode::W}, {"Back", KeyCode::S}, {"Left", KeyCode::A}, {"Left", KeyCode::Q}};
    for (auto [action, key] : actions) {
      Object* o = s.world->CreateObject(action);
      auto* button = o->AddComponent<InputComponent>();
      button->_buttonText = o->AddComponent<Text>();
      button->_defaultKeyName = action;
      button->_defaultKeyCode = key;
      s.manager->_input.emplace_back(button);
      s.buttons.push_back(button);
    }
    // Runs only after every button is filled in and registered, because the tests expect the
    // loaded keys and captions to be in place right after this frame.
    if (start) s.world->Step(0.02f);
    return s;
  }

  std::filesystem::path file() const { return dir.path() / "input.settings"; }
  // Matches by prefix, so it finds set-aside files whatever number they end in. Directory order is
  // unspecified; callers rely on the count, or on there being a single entry.
  std::vector<std::filesystem::path> kept() const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with("input.settings.bad")) out.push_back(e.path());
    return out;
  }

  // GoogleTest builds a fresh fixture for each test, so no settings file leaks from one test into
  // another.
  TempDir dir;
};

TEST_F(GameInputTest, NoFileMeansTheDefaultsAndNothingWritten) {
  Screen s = Open();
  EXPECT_EQ(s.manager->FindKey("Forward"), KeyCode::W);
  EXPECT_EQ(s.buttons[0]->caption(), "W");
  EXPECT_EQ(s.manager->FindKey("Left"), KeyCode::A);  // the first of the two
  // An action without a button yields None rather than an error.
  EXPECT_EQ(s.manager->FindKey("Jump"), KeyCode::None);
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_EQ(GameInput::Key(), nullptr);  // outside the World
  World::Scope scope(s.world.get());
  EXPECT_EQ(GameInput::Key(), s.manager);
}

TEST_F(GameInputTest, ABindingIsSavedReloadedInANewWorldAndUsed) {
  {
    Screen s = Open();
    World::Scope scope(s.world.get());
    s.buttons[0]->ButtonSetKey();
    EXPECT_EQ(s.buttons[0]->caption(), "Press Key");
    // Only queues the press; the Step below delivers it to the waiting button.
    s.world->input().PushKey(KeyCode::UpArrow, true);
    s.world->Step(0.02f);
    EXPECT_EQ(s.buttons[0]->keyCode, KeyCode::UpArrow);
    EXPECT_EQ(s.buttons[0]->caption(), "UpArrow");
    EXPECT_FALSE(std::filesystem::exists(file()));  // in memory until saved
    s.manager->ButtonSave();
    EXPECT_TRUE(s.world->log().Contains("Keys (GameInput) Save ...: " + file().string()));
  }
  // One line per button in the order of _input, with the key as a decimal code: the rebound
  // Forward is 273, and the shared action is written twice, once with each button's own key.
  EXPECT_EQ(ReadBytes(file()), "Forward=273\nBack=115\nLeft=97\nLeft=113\n");
  // Saving goes through this second file, which is renamed over the real one, so none may be left
  // after a successful save.
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".new"));

  Screen again = Open();
  World::Scope scope(again.world.get());
  EXPECT_EQ(again.manager->FindKey("Forward"), KeyCode::UpArrow);
  EXPECT_EQ(again.buttons[0]->caption(), "UpArrow");
  // Every line of an action sets all its buttons: the last line wins for both.
  EXPECT_EQ(again.buttons[2]->keyCode, KeyCode::Q);
  EXPECT_EQ(again.buttons[3]->keyCode, KeyCode::Q);
  again.world->input().PushKey(KeyCode::UpArrow, true);
  again.world->Step(0.02f);
  EXPECT_TRUE(again.manager->GetKey("Forward"));
  // Down holds in the frame that takes in the press, and Up, further below, in the frame that
  // takes in the release, when GetKey is already false.
  EXPECT_TRUE(again.manager->GetKeyDown("Forward"));
  EXPECT_FALSE(again.manager->GetKey("Jump"));
  again.world->input().PushKey(KeyCode::UpArrow, false);
  again.world->Step(0.02f);
  EXPECT_TRUE(again.manager->GetKeyUp("Forward"));
  EXPECT_FALSE(again.manager->GetKey("Forward"));

  // The default button puts every key back, in memory only.
  again.manager->ButtonDefault();
  EXPECT_EQ(again.manager->FindKey("Forward"), KeyCode::W);
  // The file still holds 273 for Forward although W is in force, so the defaults do not last
  // beyond this World unless they are saved.
  EXPECT_EQ(ReadBytes(file()), "Forward=273\nBack=115\nLeft=97\nLeft=113\n");
}

TEST_F(GameInputTest, LinesOfTheFileApplyInOrderAndUnknownActionsAreIgnored) {
  // Back is not in the file: it keeps its default. Jump has no button.
  WriteBytes(file(), "Forward=119\nJump=32\nLeft=100\r\nForward=273\n");
  // Forward becomes W (119) and then UpArrow (273), so the later line wins. Left=100 gives D to
  // both buttons, and its carriage return must be dropped before the number is parsed.
  Screen s = Open();
  World::Scope scope(s.world.get());
  EXPECT_EQ(s.manager->FindKey("Forward"), KeyCode::UpArrow);
  EXPECT_EQ(s.manager->FindKey("Back"), KeyCode::S);
  EXPECT_EQ(s.buttons[2]->keyCode, KeyCode::D);
  EXPECT_EQ(s.buttons[3]->keyCode, KeyCode::D);
  EXPECT_TRUE(kept().empty());
  // An action without a button is skipped silently; it does not count as a bad line.
  EXPECT_EQ(s.world->log().entries().size(), 0u);
  // One line by hand: letters bind None.
  s.manager->SetKey("Forward=abc");
  EXPECT_EQ(s.manager->FindKey("Forward"), KeyCode::None);
  EXPECT_EQ(s.buttons[0]->caption(), "None");
  EXPECT_FALSE(s.manager->GetKey("Forward"));
}

TEST_F(GameInputTest, ABadFileIsReportedInOneLineSetAsideAndTheDefaultsUsed) {
  // The binary case passes an explicit length because its zero bytes would otherwise end the
  // string early.
  const struct {
    const char* name;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "\n", "not text"},
      {"not UTF-8", "Forward=273\n\xff\xfe\n", "not text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case set aside, so that exactly one kept file can be expected
    // below.
    for (const auto& old : kept()) std::filesystem::remove(old);
    WriteBytes(file(), c.bytes);
    Screen s = Open();
    // The "not UTF-8" case starts with a valid Forward=273, yet W is expected: a file that is not
    // text is rejected whole, without using its good lines.
    EXPECT_EQ(s.manager->FindKey("Forward"), KeyCode::W);
    EXPECT_EQ(s.buttons[1]->caption(), "S");
    const auto& entries = s.world->log().entries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string& line = entries[0].text;
    EXPECT_NE(line.find(file().string() + ": "), std::string::npos) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;
    EXPECT_NE(line.find("using the default keys"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The player's file is kept, byte for byte, under a name the game never writes.
    EXPECT_FALSE(std::filesystem::exists(file()));
    auto aside = kept();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), c.bytes);
    EXPECT_NE(line.find("kept as " + aside[0].string()), std::string::npos) << line;
  }
}

TEST_F(GameInputTest, ABadLineCostsOnlyItsOwnBindingAndIsReportedWithItsNumber) {
  using K = KeyCode;
  // Expected keys follow button order and reports follow line order. A bad line that still names
  // an action binds it to None, not to its default: "Back" alone gives None instead of S.
  // "Forward=2=73" is refused rather than read as 2. In the foreign file, "forward " with its
  // trailing space matches no button, so Forward keeps W, and the value is reported with its
  // leading space. A blank line is reported but still counted, and the line after it applies.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<K> keys;  // Forward, Back, Left, Left
    std::vector<const char*> reports;
  } cases[] = {
      {"no equals sign",
       "Forward=273\nBack\n",
       {K::UpArrow, K::None, K::A, K::Q},
       {"line 2 is not name=key code; Back is bound to None"}},
      {"letters for a code",
       "Forward=abc\nBack=274\n",
       {K::None, K::DownArrow, K::A, K::Q},
       {"line 1 holds \"abc\", not a key code; Forward is bound to None"}},
      {"a code naming no key",
       "Back=11\nForward=273\n",
       {K::UpArrow, K::None, K::A, K::Q},
       {"line 1 holds 11, which names no key; Back is bound to None"}},
      {"two equals signs",
       "Forward=2=73\nBack=274\n",
       {K::None, K::DownArrow, K::A, K::Q},
       {"line 1 is not name=key code; Forward is bound to None"}},
      {"no action",
       "=119\nForward=273\n",
       {K::UpArrow, K::S, K::A, K::Q},
       {"line 1 names no action; skipped"}},
      {"a foreign file",
       "[Input]\nforward = w\nBack=274\n",
       {K::W, K::DownArrow, K::A, K::Q},
       {"line 1 is not name=key code", "line 2 holds \" w\", not a key code"}},
      {"a blank line",
       "Forward=273\n\nBack=274\n",
       {K::UpArrow, K::DownArrow, K::A, K::Q},
       {"line 2 is not name=key code"}},
      {"no line break at the end", "Forward=273\nLeft=100", {K::UpArrow, K::S, K::D, K::D}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file(), c.bytes);
    Screen s = Open();
    std::vector<K> keys;
    for (InputComponent* b : s.buttons) keys.push_back(b->keyCode);
    EXPECT_EQ(keys, c.keys);
    const auto& entries = s.world->log().entries();
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(entries.size(), c.reports.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      // Joining the path and the report pins the text to the start of the message; the shorter
      // reports leave the rest of the line unchecked.
      EXPECT_NE(entries[i].text.find(file().string() + ": " + c.reports[i]), std::string::npos)
          << entries[i].text;
    }
    // The good lines are the player's: nothing is set aside, the file stays as it was.
    EXPECT_TRUE(kept().empty());
    EXPECT_EQ(ReadBytes(file()), c.bytes);
  }
}

TEST_F(GameInputTest, ASecondBadFileDoesNotReplaceTheFirstOneKept) {
  // The zero byte makes the file count as not text, which gets it set aside. The length of 7 is
  // five letters, the zero and the line break.
  WriteBytes(file(), std::string("first\0\n", 7));
  // The World is discarded at once; setting the file aside has already happened inside Open.
  Open();
  WriteBytes(file(), std::string("second\0\n", 8));
  Open();
  // Numbers count upwards, so the first file keeps .bad-1 and the second takes the next free name.
  EXPECT_EQ(ReadBytes(file().string() + ".bad-1"), std::string("first\0\n", 7));
  EXPECT_EQ(ReadBytes(file().string() + ".bad-2"), std::string("second\0\n", 8));
}

TEST_F(GameInputTest, AnOversizedFileIsNotReadAndIsKept) {
  // One byte past the limit, the smallest size that must be refused.
  WriteBytes(file(), std::string(GameInput::kMaxFileBytes + 1, 'x'));
  Screen s = Open();
  EXPECT_TRUE(s.world->log().Contains("larger than 64 KiB"));
  EXPECT_EQ(s.manager->FindKey("Forward"), KeyCode::W);
  EXPECT_EQ(kept().size(), 1u);
}

TEST_F(GameInputTest, ACrashBetweenWritingAndRenamingLosesNothing) {
  WriteBytes(file(), "Forward=273\n");
  // What a save killed before its rename leaves: a half-written new file beside the old.
  WriteBytes(file().string() + ".new", "Forward=27");
  // Had the leftover been read, Forward would have got code 27 instead of 273. Opening must ignore
  // it, remove it and log nothing.
  Screen s = Open();
  World::Scope scope(s.world.get());
  EXPECT_EQ(s.manager->FindKey("Forward"), KeyCode::UpArrow);
  EXPECT_EQ(s.world->log().entries().size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(file().string() + ".new"));

  // A save that cannot write its new file leaves the old one exactly as it was.
  std::filesystem::create_directory(file().string() + ".new");
  // A directory in the place of the new file cannot be opened for writing, and having an entry
  // inside keeps a plain remove from clearing it away.
  std::filesystem::create_directory(file().string() + ".new/x");
  // Makes the binding in memory differ from the file, so a stray write would show in the
  // comparison below.
  s.buttons[0]->Bind(KeyCode::F1);
  EXPECT_FALSE(s.manager->SaveSettings());
  EXPECT_TRUE(s.world->log().Contains("cannot save the key bindings to " + file().string()));
  EXPECT_EQ(ReadBytes(file()), "Forward=273\n");
}

TEST_F(GameInputTest, WithSettingsInMemoryNothingIsReadOrWritten) {
  // Built without a data folder, unlike the World in Open, so filePath is empty.
  World world;
  World::Scope scope(&world);
  auto* manager = world.CreateObject("Keys")->AddComponent<GameInput>();
  Object* o = world.CreateObject("Forward");
  auto* button = o->AddComponent<InputComponent>();
  button->_defaultKeyName = "Forward";
  button->_defaultKeyCode = KeyCode::W;
  manager->_input.emplace_back(button);
  world.Step(0.02f);
  EXPECT_TRUE(manager->filePath().empty());
  EXPECT_EQ(manager->FindKey("Forward"), KeyCode::W);
  // Saving without a path returns false and logs the reason; the bindings in memory keep working.
  EXPECT_FALSE(manager->SaveSettings());
  EXPECT_TRUE(world.log().Contains("the key bindings are not saved"));
}

// Rebinding, frame by frame.
TEST_F(GameInputTest, RebindingWaitsForAKeyAndEscapeCancels) {
  Screen s = Open();
  World::Scope scope(s.world.get());
  InputComponent* forward = s.buttons[0];
  Input& input = s.world->input();

  forward->ButtonSetKey();
  s.world->Step(0.02f);
  // A frame without any key press leaves the wait open.
  EXPECT_TRUE(forward->waiting());
  input.PushKey(KeyCode::Escape, true);
  s.world->Step(0.02f);
  EXPECT_FALSE(forward->waiting());
  EXPECT_EQ(forward->keyCode, KeyCode::W);
  EXPECT_EQ(forward->caption(), "W");
  input.PushKey(KeyCode::Escape, false);

  // A second click while waiting keeps the caption to come back to.
  forward->ButtonSetKey();
  forward->ButtonSetKey();
  // If the second click stored the text then on show, cancelling would bring back "Press Key"
  // instead of "W".
  EXPECT_EQ(forward->tmpKey, "W");
  input.PushKey(KeyCode::Escape, true);
  s.world->Step(0.02f);
  EXPECT_EQ(forward->caption(), "W");
  input.PushKey(KeyCode::Escape, false);
  // Takes in the release, so the next wait starts with no key held.
  s.world->Step(0.02f);

  // A mouse button binds; of keys pressed in one frame the highest code wins.
  forward->ButtonSetKey();
  input.PushMouseButton(1, true);
  s.world->Step(0.02f);
  EXPECT_EQ(forward->keyCode, KeyCode::Mouse1);
  EXPECT_EQ(forward->caption(), "Mouse1");
  input.PushMouseButton(1, false);
  s.world->Step(0.02f);
  forward->ButtonSetKey();
  input.PushKey(KeyCode::A, true);
  input.PushKey(KeyCode::F2, true);
  input.PushKey(KeyCode::Space, true);
  s.world->Step(0.02f);
  // F2 was pushed between the other two, so neither the first nor the last push decides, only the
  // code.
  EXPECT_EQ(forward->keyCode, KeyCode::F2);
  EXPECT_FALSE(forward->waiting());
  // Escape with another key in the same frame cancels.
  forward->ButtonSetKey();
  input.PushKey(KeyCode::B, true);
  input.PushKey(KeyCode::Escape, true);
  s.world->Step(0.02f);
  // By the highest-code rule B would have won, so Escape has to be checked before that rule is
  // applied.
  EXPECT_EQ(forward->keyCode, KeyCode::F2);
  EXPECT_EQ(forward->caption(), "F2");
}

TEST_F(GameInputTest, TheClickThatStartsTheWaitIsNoAnswerToIt) {
  Screen s = Open();
  World::Scope scope(s.world.get());
  // The Forward button on the screen, clicked by the mouse as a player clicks it.
  UISystem& ui = UISystem::Of(*s.world);
  ui.SetScreenSize(1280, 720);
  Object* canvas = s.world->CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  InputComponent* forward = s.buttons[0];
  forward->object()->transform()->SetParent(canvas->transform());
  auto* rect = forward->object()->AddComponent<UIRect>();
  // Anchors from 0 to 1 with no size delta stretch the button over the whole canvas, so the click
  // at the middle of the 1280x720 screen, 640,360, lands on it.
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  forward->object()->AddComponent<Image>();
  auto* button = forward->object()->AddComponent<Button>();
  // The captured pointer stays valid for the listener because both components sit on the same
  // object.
  button->onClick.AddListener([forward] { forward->ButtonSetKey(); });
  Input& input = s.world->input();

  // Down and up within one frame: the press went down in the click's own frame.
  input.PushMouseMove({640, 360});
  input.PushMouseButton(0, true);
  input.PushMouseButton(0, false);
  s.world->Step(0.02f);
  EXPECT_TRUE(forward->waiting());
  EXPECT_EQ(forward->caption(), "Press Key");
  // The listener runs in the very frame in which Mouse0 went down. If that press counted as an
  // answer, the key would now be Mouse0.
  EXPECT_EQ(forward->keyCode, KeyCode::W);
  s.world->Step(0.02f);
  // The click must not be taken as a late answer in the following frame either.
  EXPECT_TRUE(forward->waiting());
  input.PushKey(KeyCode::F5, true);
  s.world->Step(0.02f);
  EXPECT_EQ(forward->keyCode, KeyCode::F5);
  EXPECT_FALSE(forward->waiting());
  input.PushKey(KeyCode::F5, false);
  s.world->Step(0.02f);

  // A mouse button pressed while waiting still binds it.
  button->Click();
  s.world->Step(0.02f);
  input.PushMouseButton(0, true);
  s.world->Step(0.02f);
  // The same mouse button that was ignored as the starting click is accepted once the wait is
  // under way.
  EXPECT_EQ(forward->keyCode, KeyCode::Mouse0);
}

}  // namespace
}  // namespace hollow
