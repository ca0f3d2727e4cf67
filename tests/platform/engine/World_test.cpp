/*
 * Checks the World's frame loop and what it runs: callback order, activation, deferred
 * destruction, handles, lookup, transforms, input, time and pluggable systems. Many tests build
 * objects, step the World and compare the whole trace, clearing it in between so that each
 * comparison covers one stretch of time. The system tests add small systems that count or trace
 * their hooks, and so show where in the frame each one gets its turn.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

namespace hollow::test {
namespace {

using Lines = std::vector<std::string>;

class WorldTest : public ::testing::Test {
 protected:
  World world;
  // Bound to the World's own list, so it must be declared after world: members are initialised in
  // order of declaration.
  Lines& trace = TraceOf(world);

  Recorder* Make(const std::string& name, Transform* parent = nullptr) {
    Object* o = world.CreateObject(name, parent);
    return o->AddComponent<Recorder>();
  }
  void Frame() { world.Step(0.02f); }
};

TEST_F(WorldTest, LifecycleRunsInFrameOrder) {
  Make("A");
  Make("B");
  // Awake and OnEnable run inside AddComponent, before any frame, so A has finished both before B
  // exists.
  EXPECT_EQ(trace, (Lines{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}));
  trace.clear();
  Frame();
  // Each stage runs over all behaviours before the next stage begins. The 0.02 step yields exactly
  // one FixedUpdate here, and it comes before Update.
  EXPECT_EQ(trace, (Lines{"A:Start", "B:Start", "A:FixedUpdate", "B:FixedUpdate", "A:Update",
                          "B:Update", "A:LateUpdate", "B:LateUpdate"}));
}

// Behaviours that override only some of the per-frame calls.
class LateOnly : public Behaviour {
  HOLLOW_COMPONENT(LateOnly, Behaviour)

 public:
  void LateUpdate() override { TraceOf(*world()).push_back(object()->name() + ":LateUpdate"); }
};

// Overrides one call and inherits the other, to show that inherited overrides count too.
class FixedAndLate : public LateOnly {
  HOLLOW_COMPONENT(FixedAndLate, LateOnly)

 protected:
  void FixedUpdate() override { TraceOf(*world()).push_back(object()->name() + ":FixedUpdate"); }
};

HOLLOW_TYPE(LateOnly) {}
HOLLOW_TYPE(FixedAndLate) {}

TEST_F(WorldTest, FrameCallsReachWhatEachBehaviourOverrides) {
  // The mask has a bit for each per-frame call that a type overrides somewhere below Behaviour,
  // which itself has none. FixedAndLate writes only FixedUpdate but carries the late bit from
  // LateOnly.
  EXPECT_EQ(Behaviour::StaticType().frameCalls(), 0);
  EXPECT_EQ(LateOnly::StaticType().frameCalls(), kLateUpdateCall);
  EXPECT_EQ(FixedAndLate::StaticType().frameCalls(), kFixedUpdateCall | kLateUpdateCall);
  EXPECT_EQ(Recorder::StaticType().frameCalls(), kEveryFrameCall);

  // Made first so that its removal leaves the hole in front of the others; a slip in closing it
  // would shift their calls.
  Recorder* gone = Make("Gone");
  world.CreateObject("L")->AddComponent<LateOnly>();
  world.CreateObject("F")->AddComponent<FixedAndLate>();
  Make("R");
  Frame();
  // The one that goes leaves a hole that is closed at the end of the frame: the calls
  // stay with their behaviours.
  world.Destroy(gone->object());
  Frame();
  trace.clear();
  world.CreateObject("L2")->AddComponent<LateOnly>();
  trace.clear();
  Frame();
  // Within each stage the order is that of creation, with L2 last because it joined after the hole
  // was closed. L never gets a FixedUpdate or Update line, as it overrides neither.
  EXPECT_EQ(trace, (Lines{"F:FixedUpdate", "R:FixedUpdate", "R:Update", "L:LateUpdate",
                          "F:LateUpdate", "R:LateUpdate", "L2:LateUpdate"}));
}

TEST(WorldSeedTest, ASeededWorldHandsOutTheSameSeedsEveryRun) {
  auto draws = [](std::optional<uint64_t> seed) {
    World w;
    if (seed) w.SetSeed(*seed);
    // DrawSeed is static and takes the World from the current scope, so the scope must be open
    // before the first draw.
    World::Scope scope(&w);
    std::vector<uint32_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(World::DrawSeed());
    return out;
  };
  // Each call builds a new World, so equal results come from the seed alone and not from a
  // generator that lives on between them.
  EXPECT_EQ(draws(5), draws(5));
  EXPECT_NE(draws(5), draws(6));
  std::vector<uint32_t> five = draws(5);
  EXPECT_NE(five[0], five[1]) << "one after another, they differ";
  EXPECT_NE(draws(std::nullopt), draws(std::nullopt)) << "unseeded: the machine's entropy";
}

TEST_F(WorldTest, ObjectCreatedDuringUpdateStartsNextFrame) {
  Recorder* a = Make("A");
  a->traceFrames = false;
  bool spawned = false;
  a->onUpdate = [&](Recorder&) {
    // Without this guard every Update would add another B and the second frame's trace would not
    // match.
    if (spawned) return;
    spawned = true;
    world.CreateObject("B")->AddComponent<Recorder>();
  };
  Frame();
  // B wakes at once, in the middle of A's Update, but gets neither Start nor LateUpdate in this
  // frame, although the LateUpdate stage is still to come.
  EXPECT_EQ(trace, (Lines{"A:Awake", "A:OnEnable", "A:Start", "B:Awake", "B:OnEnable"}));
  trace.clear();
  Frame();
  EXPECT_EQ(trace, (Lines{"B:Start", "B:FixedUpdate", "B:Update", "B:LateUpdate"}));
}

TEST_F(WorldTest, InactiveObjectWakesWhenActivatedAndParentGatesChildren) {
  Object* parent = world.CreateObject("P");
  parent->SetActive(false);
  // The child is active itself, yet an inactive parent holds back even its Awake.
  Recorder* child = Make("C", parent->transform());
  child->traceFrames = false;
  Frame();
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(child->object()->activeInHierarchy());
  EXPECT_TRUE(child->object()->activeSelf());

  parent->SetActive(true);
  Frame();
  EXPECT_EQ(trace, (Lines{"C:Awake", "C:OnEnable", "C:Start"}));
  trace.clear();
  parent->SetActive(false);
  // No frame is stepped here: switching the parent off reaches the child's OnDisable inside
  // SetActive.
  EXPECT_EQ(trace, (Lines{"C:OnDisable"}));
  trace.clear();
  parent->SetActive(true);
  EXPECT_EQ(trace, (Lines{"C:OnEnable"}));  // Awake and Start run once only
}

TEST_F(WorldTest, DisabledBehaviourGetsNoFramesAndStartWaitsForEnable) {
  Recorder* a = Make("A");
  a->setEnabled(false);
  // Drops the lines from creation and from the switch-off, leaving the frame itself to be judged.
  trace.clear();
  Frame();
  EXPECT_EQ(trace, (Lines{}));
  a->setEnabled(true);
  Frame();
  // Awake is absent because it ran at creation. Start had not run yet, so it comes in the first
  // frame after enabling.
  EXPECT_EQ(trace, (Lines{"A:OnEnable", "A:Start", "A:FixedUpdate", "A:Update", "A:LateUpdate"}));
}

TEST_F(WorldTest, DestroyHappensAtEndOfFrameAndHandlesGoEmpty) {
  Recorder* a = Make("A");
  Make("B", a->transform())->traceFrames = false;
  a->traceFrames = false;
  ObjectRef ref(a->object());
  Ref<Recorder> cref(a);
  // Gets Start over with, so that the trace below holds only the teardown.
  Frame();
  trace.clear();
  world.Destroy(a->object());
  EXPECT_TRUE(ref);  // still there until the frame ends
  EXPECT_TRUE(a->object()->destroying());
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  // An empty handle still tells a target that has gone from one that was never assigned.
  EXPECT_TRUE(cref.wasSet());
  // Only A was destroyed by name; B went with it as its child.
  EXPECT_EQ(world.objectCount(), 0u);
  // It still had this frame; its children go first.
  EXPECT_EQ(trace, (Lines{"B:OnDisable", "B:OnDestroy", "A:OnDisable", "A:OnDestroy"}));
}

TEST_F(WorldTest, ReusedSlotDoesNotRevivePreviousHandle) {
  Object* a = world.CreateObject("A");
  ObjectRef old(a);
  world.Destroy(a);
  Frame();
  Object* b = world.CreateObject("B");
  // The new object may take over the slot that A left, and the old handle must not resolve to it.
  EXPECT_FALSE(old);
  EXPECT_EQ(ObjectRef(b).get(), b);
}

TEST_F(WorldTest, DelayedDestroyWaitsForGameTime) {
  Object* a = world.CreateObject("A");
  ObjectRef ref(a);
  world.Destroy(a, 0.1f);
  // Four frames make 0.08 s, short of the 0.1 s delay; two more make 0.12 s. The test does not
  // look at exactly 0.1 s, where rounding would decide.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_TRUE(ref);
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_FALSE(ref);
}

TEST_F(WorldTest, DestroyComponentKeepsObject) {
  Recorder* a = Make("A");
  Ref<Recorder> r(a);
  world.Destroy(a);
  Frame();
  EXPECT_FALSE(r);
  EXPECT_EQ(world.objectCount(), 1u);
  EXPECT_EQ(world.Find("A")->GetComponent<Recorder>(), nullptr);
  // The cast makes this a request to destroy the component and not the object. A transform is
  // refused with a log message.
  world.Destroy(static_cast<Component*>(world.Find("A")->transform()));
  EXPECT_TRUE(world.log().Contains("cannot be destroyed"));
}

TEST_F(WorldTest, FindByNamePathTagAndType) {
  Object* canvas = world.CreateObject("Canvas");
  Object* panel = world.CreateObject("Panel", canvas->transform());
  Object* hidden = world.CreateObject("Hidden");
  hidden->setTag("Enemy");
  hidden->SetActive(false);
  panel->setTag("Player");
  panel->AddComponent<Recorder>();
  EXPECT_EQ(world.Find("Panel"), panel);
  EXPECT_EQ(world.Find("Canvas/Panel"), panel);
  EXPECT_EQ(world.Find("/Canvas/Panel"), panel);
  EXPECT_EQ(world.Find("Canvas/Nope"), nullptr);
  EXPECT_EQ(world.Find("Hidden"), nullptr);  // only active objects are found
  EXPECT_EQ(world.FindWithTag("Player"), panel);
  EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
  EXPECT_EQ(world.FindObjectOfType<Recorder>(), panel->GetComponent<Recorder>());
  EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(), panel->GetComponent<Recorder>());
  EXPECT_EQ(panel->GetComponentInParent<Transform>(), panel->transform());
}

TEST_F(WorldTest, LayerOutsideRangeIsRefused) {
  Object* a = world.CreateObject("A");
  a->setLayer(CAMERA_LAYER);
  // 32 and -1 lie just outside the range on either side. Each is logged and leaves the earlier
  // layer in place, hence the count of two.
  a->setLayer(32);
  a->setLayer(-1);
  EXPECT_EQ(a->layer(), CAMERA_LAYER);
  EXPECT_EQ(world.log().Count("outside 0..31"), 2u);
}

// PerWorld variables declared in separate blocks reach the same slot as long as the same World is
// in scope. The value written in the first block is therefore found again in the last, while the
// other World starts empty.
TEST_F(WorldTest, PerWorldInstancesAreSeparate) {
  struct Counter {
    int n = 0;
  };
  World other;
  Recorder* mine = Make("Mine");
  Recorder* theirs = other.CreateObject("Theirs")->AddComponent<Recorder>();
  {
    World::Scope s(&world);
    PerWorld<Recorder> instance;
    instance = mine;
    world.state<Counter>().n = 3;
  }
  {
    World::Scope s(&other);
    PerWorld<Recorder> instance;
    EXPECT_EQ(instance.get(), nullptr);
    instance = theirs;
    // state makes a fresh Counter for this World; the 3 written above belongs to the first one.
    EXPECT_EQ(other.state<Counter>().n, 0);
  }
  World::Scope s(&world);
  PerWorld<Recorder> instance;
  EXPECT_EQ(instance.get(), mine);
  world.Destroy(mine->object());
  world.Step(0.02f);
  EXPECT_EQ(instance.get(), nullptr);  // the slot knows its target is gone
}

TEST(TransformTest, WorldPlacementThroughParents) {
  World world;
  Transform* parent = world.CreateObject("P")->transform();
  Transform* child = world.CreateObject("C", parent)->transform();
  parent->setPosition({10, 0, 0});
  parent->setRotation(math::Euler(0, 90, 0));
  // The local offset (0, 0, 1) turned by 90 degrees becomes (1, 0, 0), and adding the parent's
  // (10, 0, 0) gives x = 11, z = 0.
  child->setLocalPosition({0, 0, 1});
  // Forward of a parent turned 90 degrees to the right is +X.
  Vec3 p = child->position();
  EXPECT_NEAR(p.x, 11, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  EXPECT_NEAR(child->forward().x, 1, 1e-4);

  // Re-parenting keeps the world placement, or the local one.
  Transform* other = world.CreateObject("O")->transform();
  other->setPosition({0, 5, 0});
  child->SetParent(other, true);
  // True kept the world placement, so the local position under O is now (11, 0, 0) - (0, 5, 0) =
  // (11, -5, 0). The next call passes false and carries exactly that local value over to the old
  // parent.
  EXPECT_NEAR(glm::length(child->position() - Vec3(11, 0, 0)), 0, 1e-4);
  child->SetParent(parent, false);
  EXPECT_NEAR(glm::length(child->localPosition() - Vec3(11, -5, 0)), 0, 1e-4);

  // Sibling order.
  Transform* second = world.CreateObject("S", parent)->transform();
  // C holds index 0 and S was added after it. Moving S to the front changes the order, but finding
  // C by name does not depend on it.
  EXPECT_EQ(second->GetSiblingIndex(), 1);
  second->SetAsFirstSibling();
  EXPECT_EQ(parent->GetChild(0), second);
  EXPECT_EQ(parent->Find("C"), child);

  // No cycles.
  parent->SetParent(child);
  // The parent stays a root: the refused call changes nothing but the log.
  EXPECT_EQ(parent->parent(), nullptr);
  EXPECT_TRUE(world.log().Contains("own descendant"));
}

TEST(TransformTest, EulerRoundTrip) {
  struct Case {
    Vec3 euler;
  } cases[] = {{{0, 0, 0}}, {{30, 0, 0}}, {{0, 270, 0}}, {{10, 20, 30}}, {{350, 45, 5}}};
  // Different angles can describe one rotation, so the rotations are compared first. The y angle
  // must also come back as given: 270 stays 270 and does not turn into -90.
  for (const auto& c : cases) {
    Vec3 back = math::EulerAngles(math::Euler(c.euler));
    EXPECT_LT(math::Angle(math::Euler(back), math::Euler(c.euler)), 0.01f);
    EXPECT_NEAR(back.y, c.euler.y, 0.01f);
  }
}

TEST_F(WorldTest, InputQueuedBetweenFramesIsSeenDuringTheNext) {
  Recorder* a = Make("A");
  a->traceFrames = false;
  int downs = 0, held = 0;
  a->onUpdate = [&](Recorder&) {
    // The bools add up as 0 or 1 per frame. The press counts as down only in the first frame,
    // while held counts the first and second; the release is queued before the third, so that adds
    // nothing.
    downs += world.input().GetKeyDown(KeyCode::W);
    held += world.input().GetKey(KeyCode::W);
  };
  world.input().PushKey(KeyCode::W, true);
  Frame();
  Frame();
  world.input().PushKey(KeyCode::W, false);
  Frame();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(held, 2);
}

TEST_F(WorldTest, TimeScaleZeroPausesFixedSteps) {
  Recorder* a = Make("A");
  a->traceFrames = false;
  world.time().timeScale = 0;
  world.Step(0.1f);
  // At scale 0 game time stands still while real time moves on by the full 0.1 s.
  EXPECT_EQ(world.time().time, 0);
  EXPECT_NEAR(world.time().realtimeSinceStartup, 0.1, 1e-6);
  world.time().timeScale = 1;
  world.Step(0.1f);
  // Only the second step counts. Fixed time reaches 0.1 and not 0.2, so the paused step is not
  // made up for later.
  EXPECT_NEAR(world.time().fixedTime, 0.1, 1e-6);
}

}  // namespace
}  // namespace hollow::test

namespace hollow::test {
namespace {

struct Counting : WorldSystem {
  static constexpr SystemPhase kPhase = SystemPhase::Render;
  int early = 0;
  void EarlyUpdate() override { ++early; }
};

// A system that adds another on first use, as a sound played from a network
// message would.
template <class Added>
struct Spawning : WorldSystem {
  static constexpr SystemPhase kPhase = SystemPhase::Network;
  World* world;
  explicit Spawning(World* w) : world(w) {}
  void EarlyUpdate() override {
    // The check is needed because adding a second system of one type stops the program.
    if (!world->system<Added>()) world->AddSystem<Added>();
  }
};

// Same counter in a phase before Network. Its kPhase hides the one inherited from Counting.
struct EarlyCounting : Counting {
  static constexpr SystemPhase kPhase = SystemPhase::Physics;
};

TEST(WorldSystemTest, SystemAddedDuringAFrameJoinsWhenItsPlaceComesLater) {
  {
    World world;
    world.AddSystem<Spawning<Counting>>(&world);
    for (int i = 0; i < 3; ++i) world.Step(0.02f);
    ASSERT_TRUE(world.system<Counting>());
    // Render comes after Network, so the system added in frame one still gets its EarlyUpdate in
    // that frame: 3 frames, 3 calls.
    EXPECT_EQ(world.system<Counting>()->early, 3) << "a later phase runs in the same pass";
  }
  {
    World world;
    world.AddSystem<Spawning<EarlyCounting>>(&world);
    for (int i = 0; i < 3; ++i) world.Step(0.02f);
    ASSERT_TRUE(world.system<EarlyCounting>());
    // The Physics turn had already passed when the Network system added this one, so frame one is
    // missed and 2 calls remain.
    EXPECT_EQ(world.system<EarlyCounting>()->early, 2) << "an earlier phase waits a frame";
  }
}

// Writes every hook it hears into the World's trace.
template <SystemPhase P>
struct Tracing : WorldSystem {
  // The phase is a template parameter, so each phase gives a type of its own and several tracers
  // fit in one World.
  static constexpr SystemPhase kPhase = P;
  World& world;
  std::string name;
  Tracing(World& w, std::string n) : world(w), name(std::move(n)) {}
  void Write(const std::string& what) { TraceOf(world).push_back(name + ":" + what); }
  void EarlyUpdate() override { Write("early"); }
  void FixedStep(float) override { Write("fixed"); }
  void LateFrame() override { Write("late"); }
  void OnBehaviourEnabled(Behaviour& b) override { Write("enabled " + b.name()); }
  void OnBehaviourDisabled(Behaviour& b) override { Write("disabled " + b.name()); }
};

TEST(WorldSystemTest, SystemsRunInPhaseOrderWhateverTheOrderOfAdding) {
  World world;
  // Equal to the step below, so the frame holds one fixed step and each "fixed" line appears once.
  world.time().fixedDeltaTime = 0.02f;
  world.AddSystem<Tracing<SystemPhase::Render>>(world, "render");
  world.AddSystem<Tracing<SystemPhase::Physics>>(world, "physics");
  world.AddSystem<Tracing<SystemPhase::Network>>(world, "network");
  world.Step(0.02f);
  EXPECT_EQ(TraceOf(world), (Lines{"physics:early", "network:early", "render:early",
                                   "physics:fixed", "network:fixed", "render:fixed", "physics:late",
                                   "network:late", "render:late"}));
}

TEST(WorldSystemTest, SystemsHearBehavioursComeAndGoAndCatchUpWhenAdded) {
  World world;
  Lines& trace = TraceOf(world);
  world.CreateObject("A")->AddComponent<Recorder>();
  world.CreateObject("B")->AddComponent<Recorder>()->setEnabled(false);
  Object* hidden = world.CreateObject("C");
  hidden->SetActive(false);
  hidden->AddComponent<Recorder>();
  trace.clear();

  world.AddSystem<Tracing<SystemPhase::Network>>(world, "net");
  // B is disabled and C inactive, so the system is told of A alone; the other two are reported
  // when they become enabled.
  EXPECT_EQ(trace, (Lines{"net:enabled A"})) << "only what is enabled now";
  trace.clear();
  world.Find("B")->GetComponent<Recorder>()->setEnabled(true);
  hidden->SetActive(true);
  world.Destroy(world.Find("A"));
  world.Step(0.02f);
  // Removes the per-frame noise. The suffix "Update" also matches FixedUpdate and LateUpdate, so
  // only the comings and goings are left to compare.
  std::erase_if(trace, [](const std::string& l) {
    return l.ends_with("Update") || l.ends_with("Start") || l.find(":early") != l.npos ||
           l.find(":fixed") != l.npos || l.find(":late") != l.npos;
  });
  // The system hears of a change before the behaviour's own OnEnable or OnDisable runs, but after
  // its Awake. A's lines come last because destruction waits for the end of the frame.
  EXPECT_EQ(trace, (Lines{"net:enabled B", "B:OnEnable", "C:Awake", "net:enabled C", "C:OnEnable",
                          "net:disabled A", "A:OnDisable", "A:OnDestroy"}));
}

using WorldSystemDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST_F(WorldSystemDeathTest, AddingASystemTwiceStopsWithAMessage) {
  World world({"twice"});
  world.AddSystem<Counting>();
  // The statement runs in a child process, so this process goes on. The ".*" covers the spelling
  // of the unnamed namespace, which differs between compilers.
  EXPECT_DEATH(world.AddSystem<Counting>(),
               "World \"twice\" already has a hollow::test::.*Counting; a World has one system "
               "of each type");
}

}  // namespace
}  // namespace hollow::test
