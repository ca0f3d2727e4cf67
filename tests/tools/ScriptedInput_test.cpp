/*
 * Checks a small language of timed commands in two stages: text parsed into a time-ordered list,
 * then that list played into a running World. The parsing tests compare the fields of the
 * resulting commands, or the message and line number of an error. The playing tests attach a
 * script to a World, run frames past the commands' times and look at what changed. Lines a script
 * prints are collected in `printed` through SetOutput, while warnings about commands that could
 * not be done are looked up in the World's log. One fixture builds a canvas with touch controls,
 * the other uses the game's character in a small level.
 */
#include "tools/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "player/PlayerFixture.h"
#include "ui/FixedTouchField.h"
#include "ui/TouchController.h"

namespace hollow {
namespace {

using Kind = ScriptedCommand::Kind;

// The script mixes comments, a blank line, a line of spaces and tabs, a carriage return and a
// command out of order; none of these may disturb the commands or their line numbers.
TEST(ScriptedInputParseTest, GoodLinesBecomeCommandsInTimeOrder) {
  std::string error;
  auto commands = ScriptedInput::Parse(
      "# a walk\n"
      "\n"
      "0 key down W\n"
      "   \t  \n"
      "1.5 key up LeftShift   # let go\n"
      "2 click RunButton\n"
      "2 click Canvas/Run Button \r\n"
      "3 look 0.5 -0.25\n"
      "4 joystick -1 1\n"
      "0.25 key down Mouse0\n",
      error);
  ASSERT_TRUE(commands) << error;
  struct Expected {
    double seconds;
    Kind kind;
    KeyCode key;
    std::string target;
    Vec2 value;
    int line;
  };
  const Expected expected[] = {
      {0, Kind::KeyDown, KeyCode::W, "", {0, 0}, 3},
      {0.25, Kind::KeyDown, KeyCode::Mouse0, "", {0, 0}, 10},
      {1.5, Kind::KeyUp, KeyCode::LeftShift, "", {0, 0}, 5},
      {2, Kind::Click, KeyCode::None, "RunButton", {0, 0}, 6},
      {2, Kind::Click, KeyCode::None, "Canvas/Run Button", {0, 0}, 7},
      {3, Kind::Look, KeyCode::None, "", {0.5f, -0.25f}, 8},
      {4, Kind::Joystick, KeyCode::None, "", {-1, 1}, 9},
  };
  // Fatal, because the loop below indexes `expected` by the position in `commands`.
  ASSERT_EQ(commands->size(), std::size(expected));
  for (size_t i = 0; i < commands->size(); ++i) {
    const ScriptedCommand& c = (*commands)[i];
    SCOPED_TRACE("line " + std::to_string(expected[i].line));
    // Exact comparison is sound here, as these times are whole numbers or binary fractions such as
    // 0.25.
    EXPECT_EQ(c.seconds, expected[i].seconds);
    EXPECT_EQ(c.kind, expected[i].kind);
    EXPECT_EQ(c.key, expected[i].key);
    EXPECT_EQ(c.target, expected[i].target);
    EXPECT_EQ(c.value, expected[i].value);
    EXPECT_EQ(c.line, expected[i].line);
  }
  EXPECT_TRUE(error.empty());
}

TEST(ScriptedInputParseTest, AMalformedLineIsAnErrorNamingItsLine) {
  struct Case {
    std::string line;
    std::string says;
  };
  // Key names are case-sensitive: W is a key and w is not. None is refused although KeyCode has
  // it, and inf and nan are refused although C's number parsing reads them. The last row ends on
  // the first byte of a two-byte UTF-8 sequence with no second byte.
  const Case cases[] = {
      {"x key down W", "\"x\" is not a time"},
      {"-1 key down W", "is not a time"},
      {"inf key down W", "is not a time"},
      {"1", "a command must follow the time"},
      {"1 key press W", "expected \"key down NAME\""},
      {"1 key down", "expected \"key down NAME\""},
      {"1 key down W W", "expected \"key down NAME\""},
      {"1 key down w", "\"w\" names no key"},
      {"1 key up None", "\"None\" names no key"},
      {"1 click", "expected \"click OBJECTNAME\""},
      {"1 look 1", "expected \"look X Y\""},
      {"1 look a b", "expected \"look X Y\""},
      {"1 look nan 0", "expected \"look X Y\""},
      {"1 joystick 1.5 0", "between -1 and 1"},
      {"1 joystick 0 -2", "between -1 and 1"},
      {"1 jump", "unknown command \"jump\""},
      {"1 print Door", "expected \"print OBJECT COMPONENT.FIELD\""},
      {"1 print Door Door", "expected \"print OBJECT COMPONENT.FIELD\""},
      {"1 print Door .speed", "expected \"print OBJECT COMPONENT.FIELD\""},
      {"1 print Door Door.", "expected \"print OBJECT COMPONENT.FIELD\""},
      {"1 place 1 2 3", "expected \"place X Y Z YAW\" with four numbers"},
      {"1 place 1 2 3 north", "expected \"place X Y Z YAW\" with four numbers"},
      {"1 place 1 2 inf 0", "expected \"place X Y Z YAW\" with four numbers"},
      {"1 aim", "expected \"aim OBJECT\""},
      {"1 type", "expected \"type OBJECT TEXT\""},
      {"1 log", "expected \"log TEXT\""},
      {"1 walkto", "expected \"walkto OBJECT [SECONDS]\""},
      {"1 walkto Kitchen 5 more", "expected \"walkto OBJECT [SECONDS]\""},
      {"1 walkto Kitchen 0", "time limit of walkto is a number of seconds above 0"},
      {"1 walkto Kitchen soon", "time limit of walkto is a number of seconds above 0"},
      {"1 screenshot", "expected \"screenshot FILE\""},
      {"1 log caf\xc3", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    auto commands = ScriptedInput::Parse("0 key down W\n# fine so far\n\n" + c.line + "\n", error);
    EXPECT_FALSE(commands);
    // rfind with position 0 matches at the start alone, so this is a test for a prefix.
    EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ScriptedInputParseTest, TheLookingAndPlacingCommandsKeepTheirParts) {
  std::string error;
  // Object names may hold spaces, so print takes its last word as the field and aim takes the
  // whole rest as the name. Type takes one word as its target and keeps the double space inside
  // the text. A # opens a comment after a space, but not inside a word such as Room#3.
  auto commands = ScriptedInput::Parse(
      "1 print Canvas/Run Button  Button.interactable\n"
      "2 place 1.5 -1 3 -90\n"
      "3 aim Door Leaf\n"
      "4 type NameField  Ayla  of Room#3  # the rest is a comment\n"
      "5 type NameField\n"
      "6 log --- day two ---\n"
      "7 walkto Kitchen\n"
      "8 walkto Monster 12.5\n"
      "9 screenshot shots/a room.png\n",
      error);
  ASSERT_TRUE(commands) << error;
  struct Expected {
    Kind kind;
    std::string target, component, field, text;
    Vec3 position;
    float yaw;
    // The seconds a walk may take; 30 when the script gives none, which other kinds of command
    // carry too.
    double limit;
  };
  const Expected expected[] = {
      {Kind::Print, "Canvas/Run Button", "Button", "interactable", "", {0, 0, 0}, 0, 30},
      {Kind::Place, "", "", "", "", {1.5f, -1, 3}, -90, 30},
      {Kind::Aim, "Door Leaf", "", "", "", {0, 0, 0}, 0, 30},
      {Kind::Type, "NameField", "", "", "Ayla  of Room#3", {0, 0, 0}, 0, 30},
      {Kind::Type, "NameField", "", "", "", {0, 0, 0}, 0, 30},
      {Kind::Log, "", "", "", "--- day two ---", {0, 0, 0}, 0, 30},
      {Kind::WalkTo, "Kitchen", "", "", "", {0, 0, 0}, 0, 30},
      {Kind::WalkTo, "Monster", "", "", "", {0, 0, 0}, 0, 12.5},
      {Kind::Screenshot, "", "", "", "shots/a room.png", {0, 0, 0}, 0, 30},
  };
  ASSERT_EQ(commands->size(), std::size(expected));
  for (size_t i = 0; i < commands->size(); ++i) {
    const ScriptedCommand& c = (*commands)[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    // The script's nine lines run at 1 to 9 s, so line, time and index go together.
    EXPECT_EQ(c.seconds, static_cast<double>(i + 1));
    EXPECT_EQ(c.kind, expected[i].kind);
    EXPECT_EQ(c.target, expected[i].target);
    EXPECT_EQ(c.component, expected[i].component);
    EXPECT_EQ(c.field, expected[i].field);
    EXPECT_EQ(c.text, expected[i].text);
    EXPECT_EQ(c.position, expected[i].position);
    EXPECT_EQ(c.yaw, expected[i].yaw);
    EXPECT_EQ(c.limit, expected[i].limit);
  }
}

TEST(ScriptedInputParseTest, AFileIsReadWhole) {
  std::string path = testing::TempDir() + "/scripted-input-test.txt";
  // An empty file is a script of no commands and not an error. The second text has no newline at
  // its end, and its last command must still be read.
  for (const char* text : {"", "0 key down W\n1 key up W"}) {
    std::ofstream(path, std::ios::binary) << text;
    // Starts filled to show that a successful read clears it.
    std::string error = "stale";
    auto commands = ScriptedInput::ParseFile(path, error);
    ASSERT_TRUE(commands) << error;
    EXPECT_EQ(commands->size(), std::string(text).empty() ? 0u : 2u);
    EXPECT_TRUE(error.empty());
  }
  std::remove(path.c_str());
}

TEST(ScriptedInputParseTest, AFileThatCannotBeReadIsAnError) {
  std::string error;
  // The second path is a directory, which on some systems opens for reading and fails at the first
  // read; both ways of failing must give the same error.
  for (const char* path : {"/nonexistent/dir/script.txt", "/tmp"}) {
    error.clear();
    EXPECT_FALSE(ScriptedInput::ParseFile(path, error)) << path;
    // The whole message: with no text to parse there is no line to name.
    EXPECT_EQ(error, "cannot be read") << path;
  }
}

// A screen with a button, a stick and a look area, and a camera look behind it.
class ScriptedInputTest : public ::testing::Test {
 protected:
  // Commands take effect on frame boundaries, so the tests check a frame or more to either side of
  // a command's time.
  static constexpr float kFrame = 0.02f;

  // Builds the look area, stick and button under one canvas, and the camera with its look and
  // controller outside it. Tests find these objects by the names given here, so a renamed object
  // breaks the scripts.
  ScriptedInputTest() {
    Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* area = world.CreateObject("LookArea", canvas->transform());
    area->AddComponent<UIRect>();
    field = area->AddComponent<FixedTouchField>();
    Object* stickObject = world.CreateObject("Joystick", canvas->transform());
    auto* rect = stickObject->AddComponent<UIRect>();
    rect->SetAnchor({0, 0});
    rect->anchoredPosition = {300, 300};
    rect->sizeDelta = {360, 360};
    stick = stickObject->AddComponent<Joystick>();
    Object* run = world.CreateObject("RunButton", canvas->transform());
    run->AddComponent<UIRect>();
    button = run->AddComponent<Button>();
    // Counts real presses, so that a test can tell one click from two.
    button->onClick.AddListener([this] { ++clicks; });
    Object* camera = world.CreateObject("Camera");
    look = camera->AddComponent<CameraLook>();
    auto* touch = camera->AddComponent<TouchController>();
    // Set by hand, while the controller's _FixedTouchField is left alone; the print test shows
    // that it holds the look area once frames have run.
    touch->_CameraLook = look;
  }

  // Parses `script` and plays it from the next frames on. The ASSERT leaves this helper and not
  // the test, so after a bad script `input` stays null.
  void Attach(const std::string& script) {
    std::string error;
    auto commands = ScriptedInput::Parse(script, error);
    ASSERT_TRUE(commands) << error;
    // A pointer to what Attach returned, kept to ask whether the script has finished.
    input = &ScriptedInput::Attach(world, std::move(*commands));
    input->SetOutput([this](const std::string& line) { printed.push_back(line); });
  }
  /// Runs frames until the game time reaches `t`.
  void Until(double t) {
    while (world.time().time + 1e-9 < t) world.Step(kFrame);
  }

  World world;
  // Declared after the World whose address it takes, and so gone before it.
  World::Scope scope{&world};
  FixedTouchField* field = nullptr;
  Joystick* stick = nullptr;
  Button* button = nullptr;
  CameraLook* look = nullptr;
  ScriptedInput* input = nullptr;
  int clicks = 0;
  std::vector<std::string> printed;
};

TEST_F(ScriptedInputTest, KeysGoDownAndUpAsGameTimePasses) {
  Attach("0.1 key down W\n0.5 key up W\n");
  // Two frames of 0.02 s lie between 0.1 and the check at 0.14, so the test does not depend on
  // which exact frame the command lands in.
  Until(0.08);
  EXPECT_FALSE(world.input().GetKey(KeyCode::W));
  Until(0.14);
  EXPECT_TRUE(world.input().GetKey(KeyCode::W));
  EXPECT_NEAR(stick->Vertical(), 1, 1e-6);  // the stick reads the keys
  Until(0.54);
  EXPECT_FALSE(world.input().GetKey(KeyCode::W));
  // Finished means that the last command has run, not merely that its time is near.
  EXPECT_TRUE(input->finished());
}

TEST_F(ScriptedInputTest, APausedGameHoldsItsClockButNotTheScript) {
  // The click falls inside the pause and the log line after it.
  Attach("0.1 key down W\n0.3 click RunButton\n0.4 log resumed\n");
  Until(0.14);
  EXPECT_TRUE(world.input().GetKey(KeyCode::W));
  // Paused: game time stands; the pause menu still gets its click in real time.
  world.time().timeScale = 0;
  const double paused = world.time().time;
  // The script stands near 0.14 s and the click is due at 0.3, about 8 frames on; 12 leaves room,
  // and the loop ends at the click.
  for (int i = 0; i < 12 && clicks == 0; ++i) world.Step(kFrame);
  EXPECT_EQ(clicks, 1);
  // Exactly equal: a time scale of 0 adds nothing at all to game time.
  EXPECT_EQ(world.time().time, paused);
  world.time().timeScale = 1;
  // Game time ends near 0.34 here, yet the line due at 0.4 has come: the script keeps the time it
  // counted during the pause.
  Until(paused + 0.2);
  ASSERT_EQ(printed.size(), 1u);
  // The printed time is the one written in the script, not the game time at which the line ran.
  EXPECT_EQ(printed[0], "0.4 resumed");
}

TEST_F(ScriptedInputTest, AClickPressesTheNamedButtonAndAMissingOneIsReported) {
  // The same button is named once by its bare name and once by its path; the third name, with a
  // space in it, matches nothing.
  Attach("0.1 click RunButton\n0.2 click Canvas/RunButton\n0.3 click Nothing Here\n");
  Until(0.12);
  EXPECT_EQ(clicks, 1);
  Until(0.4);
  EXPECT_EQ(clicks, 2);
  // Reported in the log by script line; the run itself does not fail.
  EXPECT_TRUE(world.log().Contains("script line 3: no button \"Nothing Here\""));
}

TEST_F(ScriptedInputTest, TheJoystickIsHeldAtTheValueUntilLetGo) {
  Attach("0.1 joystick 0.5 -1\n0.3 joystick 0 0\n");
  Until(0.14);
  EXPECT_TRUE(stick->held());
  // (0.5, -1) has a length of about 1.118, so the stick reads about (0.447, -0.894).
  Vec2 d = stick->Direction();
  // Inside the unit circle: (0.5, -1) is scaled back onto it.
  EXPECT_NEAR(glm::length(d), 1, 1e-4);
  // The ratio of the parts is unchanged, so the scaling kept the direction.
  EXPECT_NEAR(d.x / d.y, -0.5f, 1e-4);
  // Hidden and shown again, the finger takes it again.
  stick->Hide();
  world.Step(kFrame);
  stick->Show();
  world.Step(kFrame);
  EXPECT_TRUE(stick->held());
  Until(0.34);
  // A value of 0 0 releases the stick instead of holding it at its centre.
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}

TEST_F(ScriptedInputTest, ALookDragsTheLookAreaByInchesForOneFrame) {
  Attach("0.1 look 0.5 -0.25\n");
  Until(0.1);
  // The finger is down in this frame but has not moved, so there is no distance yet.
  EXPECT_TRUE(field->Pressed);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  world.Step(kFrame);  // the drag's one frame, then the release
  // The script's numbers arrive as inches, whatever the number of pixels the drag covered.
  EXPECT_NEAR(field->TouchDist.x, 0.5f, 1e-5);
  EXPECT_NEAR(field->TouchDist.y, -0.25f, 1e-5);
  // The controller hands the drag on within the same frame.
  EXPECT_EQ(look->LockAxis, field->TouchDist);
  EXPECT_FALSE(field->Pressed);
  world.Step(kFrame);  // the camera look, ahead of the controller, applies it now
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  float turned = look->XRotation;
  // A drag of -0.25 in y raises XRotation by a quarter of the degrees per inch: the sign is turned
  // round.
  EXPECT_NEAR(turned, 0.25f * look->DegreesPerInch(), 1e-4);
  world.Step(kFrame);
  // The distance went back to zero, so one look command turns the camera once and does not keep it
  // turning.
  EXPECT_EQ(look->XRotation, turned);
}

TEST_F(ScriptedInputTest, WithoutACharacterTheReportSaysSo) {
  // Report is asked directly, with no script attached; without a character this is its one line.
  EXPECT_EQ(ScriptedInput::Report(world), std::vector<std::string>{"player none"});
}

TEST_F(ScriptedInputTest, PrintShowsAnyRegisteredFieldOrSaysWhatIsMissing) {
  look->transform()->SetPositionAndRotation({1.5f, 2, -3}, math::Euler(0, 90, 0));
  Object* hidden = world.CreateObject("Hidden", world.Find("Canvas")->transform());
  hidden->AddComponent<InputField>()->text = "abc";
  // An inactive object must still be found by its path, with its fields readable.
  hidden->SetActive(false);
  struct Case {
    std::string command, printed;
  };
  // Strings print in quotes, and a reference prints as the path of its object with the component
  // type in brackets. The failing rows go through the lookup in order: object, component type,
  // component on that object, field. The message names the first of these that is missing.
  const Case cases[] = {
      {"print RunButton Button.interactable", "0.1 RunButton Button.interactable = true"},
      {"print Canvas/Joystick Joystick.forwardKey",
       "0.1 Canvas/Joystick Joystick.forwardKey = 119"},
      {"print Camera CameraLook.Sensivity", "0.1 Camera CameraLook.Sensivity = 250"},
      {"print Camera TouchController._CameraLook",
       "0.1 Camera TouchController._CameraLook = Camera (CameraLook)"},
      {"print Camera TouchController._FixedTouchField",
       "0.1 Camera TouchController._FixedTouchField = Canvas/LookArea (FixedTouchField)"},
      {"print Camera Transform.position", "0.1 Camera Transform.position = (1.5, 2, -3)"},
      {"print Camera Transform.eulerAngles", "0.1 Camera Transform.eulerAngles = (0, 90, 0)"},
      {"print Canvas/Hidden InputField.text", "0.1 Canvas/Hidden InputField.text = \"abc\""},
      {"print Nobody Button.interactable", "0.1 Nobody Button.interactable: no object \"Nobody\""},
      {"print RunButton Buton.interactable",
       "0.1 RunButton Buton.interactable: no component type \"Buton\""},
      {"print Camera Button.interactable",
       "0.1 Camera Button.interactable: \"Camera\" has no Button"},
      {"print RunButton Button.colour",
       "0.1 RunButton Button.colour: Button has no field \"colour\""},
      {"print Camera Transform.size", "0.1 Camera Transform.size: Transform has no field \"size\""},
  };
  std::string script;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // All the prints share the time 0.1, so their output must come in the order of the script's
    // lines.
    script += "0.1 " + c.command + "\n";
    expected.push_back(c.printed);
  }
  // The last line shows that failed prints do not stop the script.
  Attach(script + "0.2 log done\n");
  Until(0.22);
  expected.push_back("0.2 done");
  EXPECT_EQ(printed, expected);
}

TEST_F(ScriptedInputTest, TypeFillsATextFieldAndEndsItsEditAsReturnDoes) {
  UISystem::Of(world);
  Object* o = world.CreateObject("NameField", world.Find("Canvas")->transform());
  o->AddComponent<UIRect>();
  // Hides the fixture's `field`, the look area, for the rest of this test.
  auto* field = o->AddComponent<InputField>();
  field->text = "old";
  std::vector<std::string> ended;
  // Records the text handed over at the end of each edit, to show that the submitted text is the
  // whole one.
  field->onEndEdit.AddListener([&](const Value& v) { ended.push_back(*v.asString()); });
  int changes = 0;
  field->onValueChanged.AddListener([&] { ++changes; });
  Attach(
      "0.1 type NameField Ayla#1 of  the night\n"
      "0.2 type Nobody x\n"
      "0.3 type NameField\n"
      "0.4 type NameField ignored\n");
  Until(0.12);
  EXPECT_EQ(field->text, "Ayla#1 of  the night");
  EXPECT_EQ(ended, std::vector<std::string>{"Ayla#1 of  the night"});
  // The new text replaces "old" in a single change, not one change per letter.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(field->isFocused());
  Until(0.32);
  EXPECT_TRUE(world.log().Contains("script line 2: no text field \"Nobody\" on the screen"));
  EXPECT_EQ(field->text, "");  // an empty line submits an empty field
  EXPECT_EQ(ended.size(), 2u);
  field->interactable = false;
  Until(0.42);
  EXPECT_EQ(field->text, "");
  // The refused command neither changes the text nor ends an edit.
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_TRUE(world.log().Contains("script line 4: \"NameField\" cannot be typed into now"));
}

TEST_F(ScriptedInputTest, TypeOnADropDownPicksTheOptionOfThatText) {
  UISystem::Of(world);
  Object* o = world.CreateObject("Mode", world.Find("Canvas")->transform());
  o->AddComponent<UIRect>();
  auto* list = o->AddComponent<Dropdown>();
  list->options = {"NORMAL MODE", "HARD MODE", "PRACTISE MODE"};
  std::vector<int32_t> picked;
  // The event carries the index of the option, not its text.
  list->onValueChanged.AddListener([&](const Value& v) { picked.push_back(*v.asInt()); });
  Attach(
      "0.1 type Mode PRACTISE MODE\n"
      "0.2 type Mode NIGHTMARE MODE\n"
      "0.3 type Mode HARD MODE\n");
  Until(0.22);
  // PRACTISE MODE is third in the list, so its index is 2.
  EXPECT_EQ(list->value, 2);
  EXPECT_EQ(picked, std::vector<int32_t>{2});
  EXPECT_TRUE(
      world.log().Contains("script line 2: \"Mode\" has no option \"NIGHTMARE MODE\" to pick now"));
  list->interactable = false;
  Until(0.32);
  EXPECT_EQ(list->value, 2) << "a drop-down that cannot be used keeps its option";
  EXPECT_TRUE(world.log().Contains("script line 3: \"Mode\" has no option \"HARD MODE\""));
}

TEST_F(ScriptedInputTest, WithoutACharacterPlaceAimAndWalktoSaySoAndTheRunGoesOn) {
  struct Case {
    std::string command, warning, printed;
  };
  const Case cases[] = {
      {"place 1 0 1 0", "no character to place; place skipped", ""},
      {"aim RunButton", "no character to aim; aim skipped", ""},
  };
  std::string script;
  // Cases become script lines in order, so case i is line i + 1 in the warnings checked below.
  for (const Case& c : cases) script += "0.1 " + c.command + "\n";
  Attach(script + "0.2 click RunButton\n");
  // The outcome of a walk comes with the game time it came at: here the command's frame.
  while (printed.empty() && world.time().time < 0.2) world.Step(kFrame);
  char when[16];
  std::snprintf(when, sizeof when, "%.2f ", world.time().time);
  Until(0.22);
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].command);
    EXPECT_TRUE(
        world.log().Contains("script line " + std::to_string(i + 1) + ": " + cases[i].warning));
    // A row with an empty `printed` expects a warning in the log and no output line.
    if (!cases[i].printed.empty()) expected.push_back(when + cases[i].printed);
  }
  EXPECT_EQ(printed, expected);
  // The click comes after the skipped commands, so it shows that they did not end the run.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(input->finished());
}

// Hears the triggers its object's collider enters.
class ScriptTriggerLog : public Behaviour {
  HOLLOW_COMPONENT(ScriptTriggerLog, Behaviour)

 public:
  // Names in the order of entering; an object that enters twice is listed twice.
  std::vector<std::string> entered;
  void OnTriggerEnter(Collider* other) override { entered.push_back(other->object()->name()); }
};
HOLLOW_TYPE(ScriptTriggerLog) {}

// The game's own character in a small level.
class ScriptedCharacterTest : public ::testing::Test {
 protected:
  // Sends the script's lines to `printed`, as the other fixture does, but keeps no pointer to the
  // player of the script.
  void Attach(const std::string& script) {
    std::string error;
    auto commands = ScriptedInput::Parse(script, error);
    ASSERT_TRUE(commands) << error;
    ScriptedInput::Attach(w.world(), std::move(*commands))
        .SetOutput([this](const std::string& line) { printed.push_back(line); });
  }
  // Makes an object at `at` with a box collider of `size`. As a trigger it reports what enters it
  // and does not block.
  Object* Box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
    Object* o = w.world().CreateObject(name);
    o->transform()->setPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
  }
  test::PlayerWorld w;
  std::vector<std::string> printed;
};

TEST_F(ScriptedCharacterTest, PlaceMovesTheCharacterThroughItsMoverAndTurnsIt) {
  PlayerController* pc = w.Spawn(test::kOpen);
  ASSERT_NE(pc, nullptr);
  // The pad lies around the target, away from where the character starts, and hears it arrive.
  auto* heard = Box("Pad", {8, -0.5f, -10}, {2, 1, 2}, true)->AddComponent<ScriptTriggerLog>();
  Attach("0.1 place 8 0 -10 -90\n");
  w.Run(0.3f);
  Vec3 p = pc->transform()->position();
  EXPECT_NEAR(p.x, 8, 1e-3f);
  EXPECT_NEAR(p.z, -10, 1e-3f);
  EXPECT_NEAR(p.y, 0, 0.1f);  // on the floor, as the report gives the origin
  // The script's yaw of -90 reads back as 270, since the angle is given within a full turn.
  EXPECT_NEAR(pc->transform()->eulerAngles().y, 270, 1e-2f);
  EXPECT_TRUE(pc->isGrounded);
  // One entry: the trigger heard the placed character, and heard it once.
  EXPECT_EQ(heard->entered, std::vector<std::string>{"Player"});
  EXPECT_FALSE(pc->playerMoving);  // a placement is no run across the room
}

TEST_F(ScriptedCharacterTest, AWalkToNoObjectOrWithoutANavigationMeshIsUnreachable) {
  PlayerController* pc = w.Spawn(test::kOpen);
  ASSERT_NE(pc, nullptr);
  // The first name matches no object; the second does, but this level has no navigation mesh. Both
  // walks end as unreachable, and the log tells the two reasons apart.
  Attach("0.05 walkto Nowhere\n0.1 walkto Floor\n");
  w.Run(0.16f);
  ASSERT_EQ(printed.size(), 2u);
  // Cut at the first space to drop the time stamp, which is the game time of the outcome and so
  // depends on the frame.
  EXPECT_EQ(printed[0].substr(printed[0].find(' ')), " walkto Nowhere: unreachable");
  EXPECT_EQ(printed[1].substr(printed[1].find(' ')), " walkto Floor: unreachable");
  EXPECT_TRUE(w.log().Contains("script line 1: no object \"Nowhere\" to walk to"));
  EXPECT_TRUE(w.log().Contains("script line 2: no navigation mesh to walk on"));
}

TEST_F(ScriptedCharacterTest, AimTurnsTheCameraOntoTheCentreOfTheCollider) {
  PlayerController* pc = w.Spawn(test::kOpen);
  ASSERT_NE(pc, nullptr);
  struct Case {
    std::string name;
    Vec3 at;
  };
  // One target in each direction around the character, so that both yaw and pitch must turn, one
  // way and the other.
  const Case cases[] = {
      {"Lamp", {0, 3.5f, 0}},         // ahead and above
      {"Crate", {3, -0.6f, -4}},      // to the right, low on the floor
      {"Shelf", {-1, 1.2f, -9}},      // behind
      {"Switch", {-6, 0.5f, -4.5f}},  // to the left
  };
  std::string script;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Box(cases[i].name, cases[i].at, {0.3f, 0.3f, 0.3f});
    // The aims are due at 0.05, 0.15, 0.25 and 0.35 s.
    script += std::to_string(0.1 * i + 0.05) + " aim " + cases[i].name + "\n";
  }
  Attach(script);
  Transform* camera = pc->cameraTransform.get();
  ASSERT_NE(camera, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Each run of 0.1 s passes one aim and stops about 0.05 s before the next, so the camera is
    // checked while it is on this target.
    w.Run(0.1f);
    RaycastHit hit;
    // The nearest collider along the view must be the target itself, within 20 units.
    ASSERT_TRUE(Physics::Raycast(camera->position(), camera->forward(), hit, 20));
    EXPECT_EQ(hit.collider->object()->name(), cases[i].name);
    // The box is 0.3 wide and a ray can hit it off its centre, so the direction is checked as
    // well. A dot product above 0.9999 means less than about 0.8 degrees away from the centre.
    Vec3 to = math::Normalized(cases[i].at - camera->position());
    EXPECT_GT(glm::dot(to, camera->forward()), 0.9999f);
  }
}

}  // namespace
}  // namespace hollow
