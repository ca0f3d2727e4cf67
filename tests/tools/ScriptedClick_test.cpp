/*
 * Runs a click script against a small canvas and records what two EventTrigger areas hear. The
 * script is parsed into commands, attached to the World, and carried out while the test steps
 * frames past the command times. One area is active and clicked twice, by name and by path; the
 * other is hidden and must only cause a log line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/UIRect.h"
#include "tools/ScriptedInput.h"

namespace hollow::test {
namespace {

// "InteractButton" listens for a finger, not for clicks: a scripted click puts one
// down and lifts it, in that order, once.
TEST(ScriptedClickTest, AClickOnAPointerAreaPressesAndReleasesItOnce) {
  World world;
  World::Scope scope(&world);
  Object* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  std::vector<std::string> seen;
  auto area = [&](const char* name) {
    Object* o = world.CreateObject(name, canvas->transform());
    o->AddComponent<UIRect>();
    auto* trigger = o->AddComponent<EventTrigger>();
    // `name` is captured by value because the parameter is gone by the time the event comes.
    trigger->AddListener(PointerEvent::Down, [&seen, name](const PointerEventData&) {
      seen.push_back(std::string(name) + " down");
    });
    trigger->AddListener(PointerEvent::Up, [&seen, name](const PointerEventData&) {
      seen.push_back(std::string(name) + " up");
    });
    return o;
  };
  area("InteractButton");
  area("Hidden")->SetActive(false);

  std::string error;
  auto commands = ScriptedInput::Parse(
      "0.1 click InteractButton\n0.2 click Canvas/Hidden\n0.3 click Canvas/InteractButton\n",
      error);
  ASSERT_TRUE(commands) << error;
  ScriptedInput::Attach(world, std::move(*commands));
  while (world.time().time < 0.15) world.Step(0.02f);
  EXPECT_EQ(seen, (std::vector<std::string>{"InteractButton down", "InteractButton up"}));
  while (world.time().time < 0.4) world.Step(0.02f);
  // Two entries each from the clicks at 0.1 and 0.3, none from the one at 0.2.
  EXPECT_EQ(seen.size(), 4u) << "the hidden area is not pressed";
  EXPECT_TRUE(world.log().Contains("script line 2: \"Canvas/Hidden\" cannot be clicked now"));
}

}  // namespace
}  // namespace hollow::test
