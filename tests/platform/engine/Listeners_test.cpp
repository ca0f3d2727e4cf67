/*
 * Checks who hears a call sent through Listeners<T> and in which order, above all when the
 * receivers change while the call is still running. Each Ear writes a line into its world's trace,
 * Hub passes enabled and disabled behaviours on to the Listeners under test, and Stage ties a
 * world, that hub and the trace together. A test builds a scene, sends an event number through the
 * stage and compares the lines that come back. The hub joins the world before the first object is
 * made, so the ears are enabled under its eyes.
 */
#include "platform/engine/Listeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "TestComponents.h"

namespace hollow::test {
namespace {

using Lines = std::vector<std::string>;

// Not derived from Behaviour: the hub hands over plain Behaviour references, and
// Listeners<Hearing> has to get from them to this interface.
struct Hearing {
  virtual ~Hearing() = default;
  virtual void Hear(int event) = 0;
};

// Writes "<object> hears <event>"; `onHear` runs after, once per event.
class Ear : public Behaviour, public Hearing {
  HOLLOW_COMPONENT(Ear, Behaviour)

 public:
  std::map<int, std::function<void()>> onHear;
  void Hear(int event) override {
    TraceOf(*world()).push_back(name() + " hears " + std::to_string(event));
    auto it = onHear.find(event);
    if (it == onHear.end()) return;
    // The action leaves the map before it runs, because it may send another event into this same
    // ear; in the nested case below A hears 9 while its answer to 1 is still running.
    auto run = std::move(it->second);
    onHear.erase(it);
    run();
  }
};

HOLLOW_TYPE(Ear) {}

// What a system keeps its callback targets in.
struct Hub : WorldSystem {
  static constexpr SystemPhase kPhase = SystemPhase::Network;
  explicit Hub(World& world) : ears(world) {}
  void OnBehaviourEnabled(Behaviour& b) override { ears.Enabled(b); }
  void OnBehaviourDisabled(Behaviour& b) override { ears.Disabled(b); }
  void Say(int event) {
    ears.Call([&](Hearing& h) { h.Hear(event); });
  }
  Listeners<Hearing> ears;
};

// A World with a hub, and the ears made in it.
struct Stage {
  World world;
  // Members are initialized in the order they stand here: the world first, then the system added
  // to it, then the trace looked up from it.
  Hub& hub = world.AddSystem<Hub>(world);
  Lines& trace = TraceOf(world);
  Object* sleeping = nullptr;  // inactive, so Find does not see it

  Ear* Make(const std::string& name, Object* parent = nullptr) {
    Object* o = world.CreateObject(name, parent ? parent->transform() : nullptr);
    return o->AddComponent<Ear>();
  }
  Ear* EarOf(const std::string& name) { return world.Find(name)->GetComponent<Ear>(); }
  // Clearing first means the result holds this event's lines only, with those of events sent from
  // inside an answer mixed in where they happened.
  Lines Hear(int event) {
    trace.clear();
    hub.Say(event);
    return trace;
  }
};

TEST(ListenersTest, ListenersHearInSceneOrderNotInTheOrderTheyWereEnabled) {
  Stage s;
  Ear* a = s.Make("A");
  s.Make("A.child", a->object());
  Ear* b = s.Make("B");
  a->object()->AddComponent<Ear>();  // A's second ear, after its first
  a->setEnabled(false);
  a->setEnabled(true);  // enabled last, heard first
  b->object()->SetActive(false);
  b->object()->SetActive(true);
  EXPECT_EQ(s.Hear(1), (Lines{"A hears 1", "A hears 1", "A.child hears 1", "B hears 1"}));
  // Switching A's ear and B's object off and on leaves neither a duplicate nor a stale entry
  // behind.
  EXPECT_EQ(s.hub.ears.size(), 4u);
}

// Event 1 reaches A first, and A's answer changes the scene; event 2 follows.
TEST(ListenersTest, ChangesMadeDuringACallFollowTheRules) {
  struct Case {
    const char* name;
    std::function<void(Stage&)> onA;
    Lines first;   // who heard event 1
    Lines second;  // who heard event 2
  };
  const Case cases[] = {
      {"a later listener disabled is skipped",
       [](Stage& s) { s.EarOf("C")->setEnabled(false); },
       {"A hears 1", "B hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "D hears 2"}},
      {"a later object deactivated is skipped",
       [](Stage& s) { s.world.Find("C")->SetActive(false); },
       {"A hears 1", "B hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "D hears 2"}},
      {"one asked to be destroyed hears until it goes at the end of the frame",
       [](Stage& s) { s.world.Destroy(s.world.Find("C")); },
       {"A hears 1", "B hears 1", "C hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "C hears 2", "D hears 2"}},
      {"a disabled later listener enabled hears it",
       [](Stage& s) { s.EarOf("Off")->setEnabled(true); },
       {"A hears 1", "B hears 1", "C hears 1", "Off hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "C hears 2", "Off hears 2", "D hears 2"}},
      {"an earlier listener enabled waits for the next call",
       [](Stage& s) { s.EarOf("Before")->setEnabled(true); },
       {"A hears 1", "B hears 1", "C hears 1", "D hears 1"},
       {"Before hears 2", "A hears 2", "B hears 2", "C hears 2", "D hears 2"}},
      {"an object activated during the call hears the next one",
       [](Stage& s) { s.sleeping->SetActive(true); },
       {"A hears 1", "B hears 1", "C hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "C hears 2", "D hears 2", "Sleeping hears 2"}},
      {"an object created during the call hears the next one",
       [](Stage& s) { s.Make("New"); },
       {"A hears 1", "B hears 1", "C hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "C hears 2", "D hears 2", "New hears 2"}},
      {"a component added during the call hears the next one",
       [](Stage& s) { s.world.Find("D")->AddComponent<Ear>(); },
       {"A hears 1", "B hears 1", "C hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "C hears 2", "D hears 2", "D hears 2"}},
      {"disabled and enabled again before its turn, it hears it once",
       [](Stage& s) {
         s.EarOf("C")->setEnabled(false);
         s.EarOf("C")->setEnabled(true);
       },
       {"A hears 1", "B hears 1", "C hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "C hears 2", "D hears 2"}},
      {"a call from inside a call keeps its own turns",
       [](Stage& s) {
         // With C off, event 9 reaches A, B and D. C is back on before the outer call gets to it,
         // so event 1 goes on with B, C and D.
         s.EarOf("C")->setEnabled(false);
         s.hub.Say(9);
         s.EarOf("C")->setEnabled(true);
       },
       {"A hears 1", "A hears 9", "B hears 9", "D hears 9", "B hears 1", "C hears 1", "D hears 1"},
       {"A hears 2", "B hears 2", "C hears 2", "D hears 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage s;
    // The roots stand as Before (off), A, B, C, Off (off), D, Sleeping (inactive), so each case
    // can touch something ahead of A or behind it.
    s.Make("Before")->setEnabled(false);
    Ear* a = s.Make("A");
    s.Make("B");
    s.Make("C");
    s.Make("Off")->setEnabled(false);
    s.Make("D");
    s.sleeping = s.world.CreateObject("Sleeping");
    s.sleeping->SetActive(false);
    s.sleeping->AddComponent<Ear>();
    // Only event 1 has an answer, so event 2 finds the scene as that answer left it. No frame is
    // stepped between the two, which is why a C asked to be destroyed still hears 2.
    a->onHear[1] = [&] { c.onA(s); };
    EXPECT_EQ(s.Hear(1), c.first);
    EXPECT_EQ(s.Hear(2), c.second);
  }
}

// Destroy is given the component here, not its object: the ear falls silent at once, while the
// object in the table above goes on hearing.
TEST(ListenersTest, AComponentAskedToBeDestroyedBeforeTheCallDoesNotHearIt) {
  Stage s;
  s.Make("A");
  Ear* b = s.Make("B");
  s.world.Destroy(b);
  EXPECT_EQ(s.Hear(1), (Lines{"A hears 1"}));
  // Step(0) finishes a frame without any time passing, and the destroyed ear is gone from the list
  // after it.
  s.world.Step(0);
  EXPECT_EQ(s.hub.ears.size(), 1u);
}

}  // namespace
}  // namespace hollow::test
