#pragma once
// The enabled behaviours of one World that answer an interface `I`, for a system that
// calls them back (network events and the like) without walking the scene. The system
// passes on its OnBehaviourEnabled and OnBehaviourDisabled; Call then reaches the
// listeners in scene order (roots in order, an object's components before its children),
// each one that is active and enabled when its turn comes:
//   - one disabled or destroyed before its turn is skipped;
//   - one enabled during the call hears it when it comes later in scene order than the
//     listener being called and was already awake on an active object when the call
//     began; objects created or activated by the call hear the next one;
//   - a component asked to be destroyed before the call began does not hear it;
//   - a call made from inside another keeps its own turns.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/engine/World.h"

namespace hollow {

namespace detail {
/// Where a component stands in scene order; compare two with <.
std::vector<uint32_t> ScenePlaceOf(const Component& component);
}  // namespace detail

template <class I>
class Listeners {
 public:
  explicit Listeners(World& world) : world_(world) {}
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  /// From WorldSystem::OnBehaviourEnabled: takes the behaviour if it answers I.
  void Enabled(Behaviour& behaviour) {
    I* target = dynamic_cast<I*>(&behaviour);
    if (!target || Holds(behaviour)) return;
    entries_.push_back({Ref<Behaviour>(&behaviour), target});
    for (Pass* pass : passes_) Join(*pass, behaviour, target);
  }
  /// From WorldSystem::OnBehaviourDisabled.
  void Disabled(Behaviour& behaviour) {
    std::erase_if(entries_,
                  [&](const Entry& e) { return !e.behaviour || e.behaviour.get() == &behaviour; });
  }
  size_t size() const { return entries_.size(); }

  /// Runs `call(I&)` for every listener, by the rules above.
  template <class F>
  void Call(F&& call) {
    Pass pass{world_.lifeSerial(), {}, 0};
    for (const Entry& e : entries_)
      if (Behaviour* b = e.behaviour.get(); b && !static_cast<Component*>(b)->destroying_)
        pass.turns.push_back({detail::ScenePlaceOf(*b), e.behaviour, e.target});
    std::stable_sort(pass.turns.begin(), pass.turns.end(),
                     [](const Turn& a, const Turn& b) { return a.place < b.place; });
    passes_.push_back(&pass);
    while (pass.next < pass.turns.size()) {
      // Copies: a listener joining this pass moves the turns.
      Ref<Behaviour> who = pass.turns[pass.next].behaviour;
      I* target = pass.turns[pass.next].target;
      ++pass.next;
      if (who && who->isActiveAndEnabled()) call(*target);
    }
    passes_.pop_back();
  }

 private:
  struct Entry {
    Ref<Behaviour> behaviour;
    I* target;
  };
  struct Turn {
    std::vector<uint32_t> place;
    Ref<Behaviour> behaviour;
    I* target;
  };
  struct Pass {
    uint64_t began;  // the World's life serial when the call began
    std::vector<Turn> turns;
    size_t next;  // the first turn not taken
  };

  bool Holds(const Behaviour& behaviour) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.behaviour.get() == &behaviour; });
  }

  static void Join(Pass& pass, Behaviour& behaviour, I* target) {
    if (pass.next == 0 || behaviour.liveSince() > pass.began) return;
    for (const Turn& t : pass.turns)
      if (t.behaviour.get() == &behaviour) return;  // its turn is already set
    std::vector<uint32_t> place = detail::ScenePlaceOf(behaviour);
    if (!(pass.turns[pass.next - 1].place < place)) return;
    auto at =
        std::upper_bound(pass.turns.begin() + static_cast<long>(pass.next), pass.turns.end(), place,
                         [](const std::vector<uint32_t>& p, const Turn& t) { return p < t.place; });
    pass.turns.insert(at, Turn{std::move(place), Ref<Behaviour>(&behaviour), target});
  }

  World& world_;
  std::vector<Entry> entries_;  // in the order they were enabled
  std::vector<Pass*> passes_;   // calls under way, innermost last
};

}  // namespace hollow
