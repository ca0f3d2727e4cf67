/*
 * Checks how a behaviour's coroutines start, wait, stop and end, and how calls by name are delayed
 * with Invoke. The coroutines write lines through a Recorder or raise a counter, while the tests
 * step the world in frames of 0.1 s and compare the result. StartRoutine runs a routine up to its
 * first wait before it returns, so each expected count includes that first stretch.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

namespace hollow::test {
namespace {

using Lines = std::vector<std::string>;

class RoutineTest : public ::testing::Test {
 protected:
  World world;
  Lines& trace = TraceOf(world);
  Recorder* owner = nullptr;

  void SetUp() override {
    owner = world.CreateObject("Owner")->AddComponent<Recorder>();
    owner->traceFrames = false;
    // One frame passes and the trace is emptied, so the owner's start-up lines do not appear in
    // the tests.
    world.Step(0.02f);
    trace.clear();
  }
  // Frames of 0.1 s real time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1f);
  }
};

Routine Timed(Recorder* r, float seconds) {
  r->Write("begin");
  co_await Seconds(seconds);
  r->Write("after game seconds");
  co_await RealSeconds(seconds);
  r->Write("after real seconds");
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenFollowsGameTime) {
  owner->StartRoutine(Timed(owner, 0.5f));
  EXPECT_EQ(trace, (Lines{"Owner:begin"}));
  // 0.5 s take five frames: after four the routine still waits, and the fifth wakes it. The wait
  // in real time begins only then and needs five more.
  Frames(4);
  EXPECT_EQ(trace.size(), 1u);
  Frames(1);
  EXPECT_EQ(trace.back(), "Owner:after game seconds");
  Frames(5);
  EXPECT_EQ(trace.back(), "Owner:after real seconds");
}

TEST_F(RoutineTest, TimeScaleZeroPausesGameTimeButNotRealTime) {
  owner->StartRoutine(Timed(owner, 0.2f));
  // A full second of real time passes here without moving the 0.2 s wait in game time.
  world.time().timeScale = 0;
  Frames(10);
  EXPECT_EQ(trace, (Lines{"Owner:begin"}));
  world.time().timeScale = 1;
  Frames(2);
  EXPECT_EQ(trace.back(), "Owner:after game seconds");
  world.time().timeScale = 0;
  Frames(2);
  EXPECT_EQ(trace.back(), "Owner:after real seconds");
}

// Counts before each wait, so after n frames the counter stands at n + 1.
Routine Counting(Recorder* r, int* count) {
  for (;;) {
    ++*count;
    co_await NextFrame();
    r->Write("tick");
  }
}

TEST_F(RoutineTest, StopOneStopAllAndDeactivation) {
  int a = 0, b = 0;
  RoutineHandle ha = owner->StartRoutine(Counting(owner, &a));
  owner->StartRoutine(Counting(owner, &b));
  Frames(2);
  EXPECT_EQ(a, 3);
  owner->StopRoutine(ha);
  Frames(2);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  owner->StopAllRoutines();
  Frames(1);
  EXPECT_EQ(b, 5);

  owner->StartRoutine(Counting(owner, &b));
  // The start raised b to 6. Switching the object back on does not bring the routine back, so the
  // two frames add nothing.
  owner->object()->SetActive(false);
  owner->object()->SetActive(true);
  Frames(2);
  EXPECT_EQ(b, 6);  // deactivation ended it for good

  // Disabling the behaviour alone does not.
  owner->StartRoutine(Counting(owner, &b));
  owner->setEnabled(false);
  Frames(1);
  // The start makes it 7 and the frame 8, although the behaviour is disabled.
  EXPECT_EQ(b, 8);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
  int n = 0;
  owner->object()->SetActive(false);
  EXPECT_FALSE(owner->StartRoutine(Counting(owner, &n)));
  // The coroutine object was made, but its body never began to run.
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(world.log().Contains("inactive"));
}

// Takes an ObjectRef because the target may be destroyed during the wait; a plain pointer would
// then dangle, while the reference reads as null.
Routine Chase(Recorder* r, ObjectRef target) {
  co_await Seconds(0.3f);
  if (Object* t = target.get()) {
    r->Write("caught " + t->name());
  } else {
    r->Write("target gone");
  }
}

TEST_F(RoutineTest, TargetDestroyedWhileWaitingReadsAsGone) {
  Object* target = world.CreateObject("Target");
  owner->StartRoutine(Chase(owner, ObjectRef(target)));
  Frames(1);
  world.Destroy(target);
  Frames(5);
  EXPECT_EQ(trace, (Lines{"Owner:target gone"}));
}

TEST_F(RoutineTest, RoutineEndsWithItsBehaviour) {
  int n = 0;
  owner->StartRoutine(Counting(owner, &n));
  world.Destroy(owner);
  Frames(3);
  EXPECT_EQ(n, 2);  // it still had the frame of the destroy, then no more
}

// The condition holds the pointer, so the flag must live as long as the routine waits.
Routine WaitFor(Recorder* r, bool* flag) {
  co_await Until([flag] { return *flag; });
  r->Write("released");
}

TEST_F(RoutineTest, UntilWaitsForItsCondition) {
  bool flag = false;
  owner->StartRoutine(WaitFor(owner, &flag));
  Frames(3);
  EXPECT_TRUE(trace.empty());
  flag = true;
  Frames(1);
  EXPECT_EQ(trace, (Lines{"Owner:released"}));
}

// Takes a pointer to the handle, which is filled in only once StartRoutine returns. The routine
// may therefore read it only after its first wait.
Routine StopsItself(Recorder* r, RoutineHandle* self) {
  r->Write("first");
  co_await NextFrame();
  r->Write("second");
  // Stopping does not cut the routine off here: it runs on to the next wait and is not resumed
  // from there.
  r->StopRoutine(*self);
  co_await NextFrame();
  r->Write("never");
}

TEST_F(RoutineTest, RoutineMayStopItself) {
  RoutineHandle h;
  h = owner->StartRoutine(StopsItself(owner, &h));
  Frames(3);
  EXPECT_EQ(trace, (Lines{"Owner:first", "Owner:second"}));
}

TEST_F(RoutineTest, InvokeByNameAndCancel) {
  owner->Invoke("Ping", 0.25f);
  // A second call under the same name does not replace the first. This one falls due in the first
  // frame, the other in the third, at 0.3 s.
  owner->Invoke("Ping", 0.05f);
  EXPECT_TRUE(owner->IsInvoking("Ping"));
  Frames(1);
  EXPECT_EQ(trace, (Lines{"Owner:Ping"}));
  Frames(2);
  EXPECT_EQ(trace, (Lines{"Owner:Ping", "Owner:Ping"}));
  EXPECT_FALSE(owner->IsInvoking("Ping"));

  owner->Invoke("Ping", 0.1f);
  owner->CancelInvoke("Ping");
  Frames(3);
  EXPECT_EQ(trace.size(), 2u);

  owner->Invoke("Nope", 0);
  // Both refusals are logged at the call itself, as no frame passes before the checks.
  owner->Invoke("SetNumber", 0);  // needs an argument
  EXPECT_TRUE(world.log().Contains("has no operation Nope"));
  EXPECT_TRUE(world.log().Contains("takes arguments"));
}

TEST_F(RoutineTest, InvokeOnDestroyedBehaviourIsDropped) {
  owner->Invoke("Ping", 0.2f);
  world.Destroy(owner);
  Frames(4);
  // The frame of the destroy ends at 0.1 s, before the call is due at 0.2 s, so Ping is missing.
  EXPECT_EQ(trace, (Lines{"Owner:OnDisable", "Owner:OnDestroy"}));
}

}  // namespace
}  // namespace hollow::test
