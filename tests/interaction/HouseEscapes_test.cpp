#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "interaction/Cutter.h"
#include "interaction/ElectricManager.h"
#include "interaction/InteractMain.h"
#include "platform/engine/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "player/CameraLook.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"
#include "sim/OfflinePractice.h"
#include "tools/ScriptedInput.h"
#include "ui/TouchController.h"

namespace hollow::test {
namespace {

constexpr int kMenu = 1;
constexpr int32_t kAimMask = 2305;  // the aim ray's layers
constexpr float kUpperFloor = 3.2f;
// Item points a scripted player does not reach from any side by standing and aiming:
// the puzzle's stash (shut until the puzzle is solved) and a point in a corner where
// a stand point the aim ray clears puts the character into the wall.
constexpr Vec3 kOutOfReach[] = {{10.9f, 3.7f, -7.64f}, {-11.6f, 3.76f, -4.6f}};

// An offline practice match in House played by scripted input. The host's item
// spawner draws the items' points at random, so the test reads where they lie once the
// day has begun and writes the script from that (what a player reads off the screen),
// standing the character on a side of each thing from which the aim ray reaches it.
class HouseEscapeTest : public ::testing::Test {
 protected:
  void Open(World& world) {
    // Practice: no monster, no coins.
    ASSERT_TRUE(sim::StartPractice(world, "House"));
    UISystem::Of(world);
    world.Step(0);
  }
  /// A House whose items `needed` do not lie out of reach (redrawn otherwise), with
  /// the character standing in it.
  void Start(std::vector<std::string> needed) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      scope.reset();
      world = std::make_unique<World>(WorldOptions{"house", "", ""});
      scope = std::make_unique<World::Scope>(world.get());
      Open(*world);
      pc = nullptr;
      for (float t = 0; t < 15 && !pc; t += 0.02f) {
        if (PlayerManager* d = PlayerManager::instance; d && d->CurrentPlayerController)
          pc = d->CurrentPlayerController.get();
        world->Step(0.02f);
      }
      ASSERT_NE(pc, nullptr);
      for (int i = 0; i < 100; ++i) world->Step(0.02f);  // the items come to rest
      bool reachable = true;
      for (const std::string& name : needed) {
        Object* item = world->Find(name);
        ASSERT_NE(item, nullptr) << name << " was placed";
        for (Vec3 point : kOutOfReach)
          reachable = reachable && math::Distance(item->transform()->position(), point) > 0.5f;
      }
      if (reachable) return;
    }
    FAIL() << "the needed items lay out of reach eight times running";
  }

  /// Script lines that stand the character before `path` and use it with the finger.
  std::string Use(const std::string& path, double& t, bool click = true) {
    Object* target = world->Find(path);
    EXPECT_NE(target, nullptr) << path;
    if (!target) return "";
    Collider* collider = target->GetComponent<Collider>();
    if (!collider) collider = target->GetComponentInChildren<Collider>();
    Vec3 at = collider ? collider->transform()->TransformPoint(collider->shape().center)
                       : target->transform()->position();
    float floor = at.y > kUpperFloor - 0.2f ? kUpperFloor : 0;
    CameraLook* look = pc->touchController->_CameraLook.get();
    float reach = pc->GetComponent<InteractMain>()->RaycastDistance;
    Transform* body = pc->transform();
    Vec3 wasAt = body->position();
    Quat wasTurned = body->rotation();
    char line[256];
    for (float distance : {1.1f, 0.8f, 1.5f})
      for (float angle = 0; angle < 360; angle += 22.5f) {
        float a = angle * math::kDeg2Rad;
        Vec3 origin{at.x - std::sin(a) * distance, floor + 1.02f, at.z - std::cos(a) * distance};
        // Tried with the character's own camera, as the aim command will turn it.
        body->SetPositionAndRotation(origin, math::Euler(0, angle, 0));
        Transform* eye = look->transform();
        for (int pass = 0; pass < 2; ++pass) {  // as the aim command turns body and camera
          Vec3 d = at - eye->position();
          float across = std::sqrt(d.x * d.x + d.z * d.z);
          body->setRotation(math::Euler(0, std::atan2(d.x, d.z) * math::kRad2Deg, 0));
          eye->setLocalEulerAngles({-std::atan2(d.y, across) * math::kRad2Deg, 0, 0});
        }
        RaycastHit hit;
        bool seen = Physics::Raycast(eye->position(), eye->forward(), hit, reach, kAimMask) &&
                    hit.collider->object() == target;
        body->SetPositionAndRotation(wasAt, wasTurned);
        if (!seen) continue;
        std::snprintf(line, sizeof line, "place %.3f %.3f %.3f %.1f", origin.x, origin.y, origin.z,
                      angle);
        stands[path] = line;
        std::string s = At(t, line);
        std::snprintf(line, sizeof line, "%.2f aim %s\n", t + 0.1, path.c_str());
        s += line;
        if (click) {
          std::snprintf(line, sizeof line, "%.2f click InteractButton\n", t + 0.2);
          s += line;
        }
        t += 0.6;
        return s;
      }
    ADD_FAILURE() << "no side of " << path << " is in sight";
    return "";
  }
  std::string DropAt(const std::string& path, double& t) {
    std::string s = At(t, stands[path]) + At(t + 0.2, "click DropButton");
    t += 1.0;
    return s;
  }
  static std::string At(double t, const std::string& command) {
    char line[32];
    std::snprintf(line, sizeof line, "%.2f ", t);
    return line + command + "\n";
  }

  void Play(const std::string& script) {
    std::string error;
    auto commands = ScriptedInput::Parse(script, error);
    ASSERT_TRUE(commands) << error << "\n" << script;
    ScriptedInput& input = ScriptedInput::Attach(*world, std::move(*commands));
    input.SetOutput([this](const std::string& line) { printed.push_back(line); });
  }
  bool Until(const std::function<bool()>& done, float seconds) {
    for (float t = 0; t < seconds; t += 0.02f) {
      if (done()) return true;
      world->Step(0.02f);
    }
    return done();
  }
  /// The value printed for `what` ("BikeError Text.text"), the last time it was.
  std::string Printed(const std::string& what) {
    std::string value = "<not printed>";
    for (const std::string& line : printed) {
      size_t at = line.find(" " + what + " = ");
      if (at != std::string::npos) value = line.substr(at + what.size() + 4);
    }
    return value;
  }
  bool Shown(const char* path) { return world->Find(path) != nullptr; }

  /// The win screen with its countdown, nothing paid in practice, then the menu.
  void ExpectWonAndBackOnTheMenu(const char* trigger) {
    PlayerManager* d = PlayerManager::instance;
    ASSERT_TRUE(Until([&] { return d->finishGame && Shown("Canvas/WinUI"); }, 20)) << "won";
    EXPECT_TRUE(d->cinematicCameraAnimator->GetTrigger(trigger));
    EXPECT_FALSE(Shown("Canvas/LoseUI"));
    world->Step(0.5f);
    EXPECT_EQ(d->countDownWinText->text, "Lobiye dönmeye: 15 saniye kaldı");
    EXPECT_EQ(world->prefs().GetInt("Money"), 0) << "practice pays nothing";
    EXPECT_EQ(world->prefs().GetInt("AdTime"), 0);
    EXPECT_TRUE(Until([&] { return world->scenes().activeSceneIndex() == kMenu; }, 17))
        << "the countdown ends on the menu";
  }

  void TearDown() override {
    if (!HasFailure() || !world) return;
    for (const std::string& line : printed) std::printf("printed: %s\n", line.c_str());
    for (const auto& [path, line] : stands)
      std::printf("stood for %s: %s\n", path.c_str(), line.c_str());
    for (const char* item : {"Key", "Cutter", "Saw", "Wrench"})
      if (Object* o = world->Find(item)) {
        Vec3 p = o->transform()->position();
        std::printf("%s at %.2f %.2f %.2f\n", item, p.x, p.y, p.z);
      }
    for (const LogEntry& e : world->log().entries())
      if (e.level != LogLevel::Info) std::printf("log: %s\n", e.text.c_str());
  }

  std::unique_ptr<World> world;
  std::unique_ptr<World::Scope> scope;
  PlayerController* pc = nullptr;
  std::vector<std::string> printed;
  std::map<std::string, std::string> stands;
};

TEST_F(HouseEscapeTest, ThePlayerMendsFuelsAndRidesTheBikeOut) {
  Start({"Key", "Wrench"});
  double t = world->time().time + 0.5;
  std::string s;
  s += Use("Bike", t);  // nothing in hand
  s += At(t, "print BikeError Text.text") + At(t + 0.1, "click BikeGetOffButton");
  t += 0.5;
  s += Use("Wrench", t);
  s += Use("BikePart_RearWheel", t);
  s += Use("BikePart_RearWheel", t);  // mended already: it counts once
  s += Use("BikePart_SparkPlug", t);
  s += DropAt("BikePart_RearWheel", t);  // out of the way of the key upstairs
  s += Use("Key", t);
  s += Use("Bike", t);  // the key and both parts, but no fuel
  s += At(t, "print BikeError Text.text") + At(t + 0.1, "click BikeGetOffButton");
  t += 0.5;
  s += Use("FuelTank", t, false);  // it pours while the player looks at the drum
  t += 6;
  s += Use("Bike", t, false);  // looking away stops it
  s += At(t, "print BikeTank Fuel.currentFuel");
  s += Use("Bike", t);
  s += At(t, "log riding") + At(t, "click BikeDriveButton");
  s += At(t + 2.5, "click BikeGasButton");
  Play(s);
  ASSERT_TRUE(Until([&] { return !Printed("BikeTank Fuel.currentFuel").starts_with("<"); }, 60));
  std::vector<std::string> errors;
  for (const std::string& line : printed)
    if (line.find("BikeError Text.text = ") != std::string::npos)
      errors.push_back(line.substr(line.find(" = ") + 3));
  // (The refusal for an unmended part, which needs the key in hand, is the bike's own test's.)
  EXPECT_EQ(errors, (std::vector<std::string>{"\"YOU NEED CAR KEY\"", "\"OUT OF GAS\""}));
  EXPECT_GE(std::stof(Printed("BikeTank Fuel.currentFuel")), 30) << "a full tank";
  ASSERT_TRUE(Until([&] { return !printed.empty() && printed.back().ends_with(" riding"); }, 5));
  EXPECT_FALSE(Shown("Canvas/BikeError")) << "nothing is missing";
  ASSERT_TRUE(Until([&] { return Shown("Canvas/BikeGasButton"); }, 2.3f)) << "the engine runs";
  EXPECT_FALSE(Shown("Canvas/BikeGetOffButton")) << "no getting off any more";
  ExpectWonAndBackOnTheMenu("win1");
}

TEST_F(HouseEscapeTest, ThePlayerCutsTheChainsAndPlanksStartsTheGeneratorAndOpensTheMainDoor) {
  Start({"Cutter", "Saw"});
  double t = world->time().time + 0.5;
  std::string s;
  s += Use("Saw", t);
  s += At(t, "print Player Hand.OnHandItem");
  s += Use("House/Doors/MainDoor/Planks/Plank1", t);
  s += Use("House/Doors/MainDoor/Planks/Plank2", t);
  s += At(t, "click DropButton");
  t += 0.5;
  s += Use("Cutter", t);
  s += Use("House/Doors/MainDoor/Chains/Chain1", t);
  s += Use("House/Doors/MainDoor/Chains/Chain2", t);
  s += Use("House/Doors/MainDoor/Hinge/Leaf", t, false);  // aimed: the hint says what is missing
  s += At(t, "print MainDoorHint Text.text");
  s += Use("House/Doors/MainDoor/Chains/Chain3", t);
  s += Use("House/Doors/MainDoor/Hinge/Leaf", t);  // no generator yet: nothing happens
  s += At(t, "print MainDoor MainDoor.currentChain") + At(t, "print MainDoor MainDoor.currentWood");
  s += At(t, "print MainDoor MainDoor.isOpening");
  t += 0.5;
  s += Use("Generator", t);
  s += At(t, "print MainDoor MainDoor.generator");
  s += Use("House/Doors/MainDoor/Hinge/Leaf", t);
  Play(s);
  ASSERT_TRUE(Until([&] { return !Printed("MainDoor MainDoor.generator").starts_with("<"); }, 60));
  EXPECT_NE(Printed("MainDoorHint Text.text").find("CUT THE 3 CHAINS"), std::string::npos);
  EXPECT_EQ(Printed("MainDoor MainDoor.currentChain"), "3");
  EXPECT_EQ(Printed("MainDoor MainDoor.currentWood"), "2");
  EXPECT_EQ(Printed("MainDoor MainDoor.isOpening"), "false");
  EXPECT_EQ(Printed("MainDoor MainDoor.generator"), "true");
  EXPECT_TRUE(world->FindObjectOfType<ElectricManager>()->Electric) << "the lifts have power";
  ExpectWonAndBackOnTheMenu("win0");
}

}  // namespace
}  // namespace hollow::test
