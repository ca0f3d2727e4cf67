/*
 * Checks how held keys move a PlayerMove. The fixture binds four keys to named actions through
 * GameInput and InputComponent, then adds a mover turned by 90 degrees. HoldFor presses keys,
 * steps the world and returns the displacement, which the tests compare with an expected direction
 * or with zero.
 */
#include "player/PlayerMove.h"

#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/ui/Text.h"
#include "ui/GameInput.h"
#include "ui/InputComponent.h"

namespace hollow {
namespace {

// A mover turned to face +x, in a World whose movement keys are W, S, A and D.
class PlayerMoveTest : public ::testing::Test {
 protected:
  PlayerMoveTest() {
    auto* keys = world.CreateObject("Keys")->AddComponent<GameInput>();
    const std::pair<const char*, KeyCode> actions[] = {
        {"Forward", KeyCode::W}, {"Back", KeyCode::S}, {"Left", KeyCode::A}, {"Right", KeyCode::D}};
    for (auto [action, key] : actions) {
      Object* o = world.CreateObject(action);
      auto* button = o->AddComponent<InputComponent>();
      button->_buttonText = o->AddComponent<Text>();
      button->_defaultKeyName = action;
      button->_defaultKeyCode = key;
      keys->_input.emplace_back(button);
    }
    Object* o = world.CreateObject("Prop");
    o->transform()->setRotation(math::Euler(0, 90, 0));
    mover = o->AddComponent<PlayerMove>();
    mover->speed = 2;
    world.Step(0.02f);
  }
  Vec3 HoldFor(std::initializer_list<KeyCode> held, float seconds) {
    Vec3 before = mover->transform()->position();
    for (KeyCode k : held) world.input().PushKey(k, true);
    // The margin absorbs rounding in t: 1 s gives ten steps of 0.1 s and not an eleventh.
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) world.Step(0.1f);
    for (KeyCode k : held) world.input().PushKey(k, false);
    world.Step(0);
    return mover->transform()->position() - before;
  }

  World world;
  // Members are built in order, so the scope is entered once the world exists and before the
  // constructor body creates objects in it.
  World::Scope scope{&world};
  PlayerMove* mover = nullptr;
};

TEST_F(PlayerMoveTest, EachBoundKeyMovesAlongTheObjectsOwnAxesAndOppositeKeysCancel) {
  // The yaw of 90 degrees takes local +z to world +x and local -x to world +z, hence {0, 0, 2} for
  // left.
  struct Case {
    const char* name;
    std::initializer_list<KeyCode> keys;
    Vec3 moved;  // in 1 s at 2 units a second, facing +x
  } cases[] = {
      {"forward", {KeyCode::W}, {2, 0, 0}},
      {"back", {KeyCode::S}, {-2, 0, 0}},
      {"left", {KeyCode::A}, {0, 0, 2}},
      {"right", {KeyCode::D}, {0, 0, -2}},
      {"forward and back", {KeyCode::W, KeyCode::S}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 d = HoldFor(c.keys, 1);
    // One step covers 2 * 0.1 = 0.2 units, so the tolerance allows one step more or less but not
    // two.
    EXPECT_NEAR(d.x, c.moved.x, 0.25f) << c.name;
    EXPECT_NEAR(d.z, c.moved.z, 0.25f) << c.name;
    EXPECT_NEAR(d.y, 0, 1e-4f) << c.name;
  }
}

TEST_F(PlayerMoveTest, AnUnboundKeyOrNoKeyManagerMovesNothing) {
  EXPECT_NEAR(glm::length(HoldFor({KeyCode::Q}, 0.5f)), 0, 1e-5f);
  world.Destroy(world.Find("Keys"));
  world.Step(0);
  EXPECT_NEAR(glm::length(HoldFor({KeyCode::W}, 0.5f)), 0, 1e-5f);
}

}  // namespace
}  // namespace hollow
