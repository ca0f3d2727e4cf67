#include "tools/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "ui/FixedTouchField.h"
#include "ui/TouchController.h"

namespace hollow {
namespace {

using Kind = ScriptedCommand::Kind;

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
  ASSERT_EQ(commands->size(), std::size(expected));
  for (size_t i = 0; i < commands->size(); ++i) {
    const ScriptedCommand& c = (*commands)[i];
    SCOPED_TRACE("line " + std::to_string(expected[i].line));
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    auto commands = ScriptedInput::Parse("0 key down W\n# fine so far\n\n" + c.line + "\n", error);
    EXPECT_FALSE(commands);
    EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(ScriptedInputParseTest, AFileIsReadWhole) {
  std::string path = testing::TempDir() + "/scripted-input-test.txt";
  for (const char* text : {"", "0 key down W\n1 key up W"}) {
    std::ofstream(path, std::ios::binary) << text;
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
  for (const char* path : {"/nonexistent/dir/script.txt", "/tmp"}) {
    error.clear();
    EXPECT_FALSE(ScriptedInput::ParseFile(path, error)) << path;
    EXPECT_EQ(error, "cannot be read") << path;
  }
}

// A screen with a button, a stick and a look area, and a camera look behind it.
class ScriptedInputTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;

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
    button->onClick.AddListener([this] { ++clicks; });
    Object* camera = world.CreateObject("Camera");
    look = camera->AddComponent<CameraLook>();
    auto* touch = camera->AddComponent<TouchController>();
    touch->_CameraLook = look;
  }

  void Attach(const std::string& script) {
    std::string error;
    auto commands = ScriptedInput::Parse(script, error);
    ASSERT_TRUE(commands) << error;
    input = &ScriptedInput::Attach(world, std::move(*commands));
  }
  /// Runs frames until the game time reaches `t`.
  void Until(double t) {
    while (world.time().time + 1e-9 < t) world.Step(kFrame);
  }

  World world;
  World::Scope scope{&world};
  FixedTouchField* field = nullptr;
  Joystick* stick = nullptr;
  Button* button = nullptr;
  CameraLook* look = nullptr;
  ScriptedInput* input = nullptr;
  int clicks = 0;
};

TEST_F(ScriptedInputTest, KeysGoDownAndUpAsGameTimePasses) {
  Attach("0.1 key down W\n0.5 key up W\n");
  Until(0.08);
  EXPECT_FALSE(world.input().GetKey(KeyCode::W));
  Until(0.14);
  EXPECT_TRUE(world.input().GetKey(KeyCode::W));
  EXPECT_NEAR(stick->Vertical(), 1, 1e-6);  // the stick reads the keys
  Until(0.54);
  EXPECT_FALSE(world.input().GetKey(KeyCode::W));
  EXPECT_TRUE(input->finished());
}

TEST_F(ScriptedInputTest, AClickPressesTheNamedButtonAndAMissingOneIsReported) {
  Attach("0.1 click RunButton\n0.2 click Canvas/RunButton\n0.3 click Nothing Here\n");
  Until(0.12);
  EXPECT_EQ(clicks, 1);
  Until(0.4);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(world.log().Contains("script line 3: no button \"Nothing Here\""));
}

TEST_F(ScriptedInputTest, TheJoystickIsHeldAtTheValueUntilLetGo) {
  Attach("0.1 joystick 0.5 -1\n0.3 joystick 0 0\n");
  Until(0.14);
  EXPECT_TRUE(stick->held());
  Vec2 d = stick->Direction();
  // Inside the unit circle: (0.5, -1) is scaled back onto it.
  EXPECT_NEAR(glm::length(d), 1, 1e-4);
  EXPECT_NEAR(d.x / d.y, -0.5f, 1e-4);
  // Hidden and shown again, the finger takes it again.
  stick->Hide();
  world.Step(kFrame);
  stick->Show();
  world.Step(kFrame);
  EXPECT_TRUE(stick->held());
  Until(0.34);
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}

TEST_F(ScriptedInputTest, ALookDragsTheLookAreaByInchesForOneFrame) {
  Attach("0.1 look 0.5 -0.25\n");
  Until(0.1);
  EXPECT_TRUE(field->Pressed);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  world.Step(kFrame);  // the drag's one frame, then the release
  EXPECT_NEAR(field->TouchDist.x, 0.5f, 1e-5);
  EXPECT_NEAR(field->TouchDist.y, -0.25f, 1e-5);
  EXPECT_EQ(look->LockAxis, field->TouchDist);
  EXPECT_FALSE(field->Pressed);
  world.Step(kFrame);  // the camera look, ahead of the controller, applies it now
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  float turned = look->XRotation;
  EXPECT_NEAR(turned, 0.25f * look->Sensivity * kFrame, 1e-4);
  world.Step(kFrame);
  EXPECT_EQ(look->XRotation, turned);
}

TEST_F(ScriptedInputTest, WithoutACharacterTheReportSaysSo) {
  EXPECT_EQ(ScriptedInput::Report(world), std::vector<std::string>{"player none"});
}

}  // namespace
}  // namespace hollow
