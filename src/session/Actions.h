#pragma once
// The game's event hub: fourteen parameterless events that components without a
// reference to each other meet through. Each event is a list of (object, operation)
// pairs kept per World, so a host and its guests in one process never hear each
// other's events.
//
//   Actions::onDeathAction.Subscribe(this, &GameManager::CheckFinish);
//   Actions::onDeathAction.Invoke();
//   Actions::onDeathAction.Unsubscribe(this, &GameManager::CheckFinish);

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/World.h"

namespace hollow {

class Actions {
  struct Entry {
    const void* object;
    std::type_index type;
    std::array<std::byte, 2 * sizeof(void*)> operation;
    std::function<void()> call;
  };

 public:
  static constexpr int kEventCount = 14;

  class Event;

  static const Event onGameInıtıalize;
  static const Event onGameStart;
  static const Event onGameFinish;
  static const Event onGamePaused;
  static const Event onDeathAction;
  static const Event onSceneChange;
  static const Event onPlayerJoin;
  static const Event onPlayerLeave;
  static const Event onServerClosed;
  static const Event onServerJoin;
  static const Event onCreateLobby;
  static const Event onMoneyChange;
  static const Event onCoinChange;
  static const Event onNameChange;

 private:
  struct Lists {
    std::array<std::vector<Entry>, kEventCount> events;
  };
};

/// One event. The objects are constants; the subscriber lists live in the World.
class Actions::Event {
 public:
  constexpr explicit Event(int slot) : slot_(slot) {}

  /// Appends the pair; the same pair may be subscribed more than once. A component
  /// subscribes in its own World and is skipped once it is destroyed.
  template <class C>
  void Subscribe(C* object, void (C::*operation)()) const {
    Entry e = MakeEntry(object, operation);
    if constexpr (std::is_base_of_v<Component, C>) {
      Ref<Component> ref(object);
      e.call = [ref, operation] {
        if (Component* c = ref.get()) (static_cast<C*>(c)->*operation)();
      };
    } else {
      e.call = [object, operation] { (object->*operation)(); };
    }
    ListIn(WorldOf(object)).push_back(std::move(e));
  }

  /// Removes one entry matching the pair (the earliest); nothing when none matches.
  template <class C>
  void Unsubscribe(C* object, void (C::*operation)()) const {
    Remove(ListIn(WorldOf(object)), MakeEntry(object, operation));
  }

  /// Calls every subscriber of the current World in subscription order, on a
  /// snapshot: subscribing or unsubscribing during the call takes effect next time.
  void Invoke() const;
  /// Subscribers in the current World.
  size_t subscriberCount() const;

 private:
  template <class C>
  static Entry MakeEntry(C* object, void (C::*operation)()) {
    static_assert(sizeof(operation) <= sizeof(Entry::operation));
    Entry e{object, typeid(C), {}, {}};
    std::memcpy(e.operation.data(), &operation, sizeof(operation));
    return e;
  }
  template <class C>
  static World& WorldOf(C* object) {
    if constexpr (std::is_base_of_v<Component, C>) {
      if (World* w = object->world()) return *w;
    }
    return *detail::CurrentWorldOrDie();
  }
  std::vector<Entry>& ListIn(World& world) const;
  static void Remove(std::vector<Entry>& list, const Entry& pair);

  int slot_;
};

inline constexpr Actions::Event Actions::onGameInıtıalize{0};
inline constexpr Actions::Event Actions::onGameStart{1};
inline constexpr Actions::Event Actions::onGameFinish{2};
inline constexpr Actions::Event Actions::onGamePaused{3};
inline constexpr Actions::Event Actions::onDeathAction{4};
inline constexpr Actions::Event Actions::onSceneChange{5};
inline constexpr Actions::Event Actions::onPlayerJoin{6};
inline constexpr Actions::Event Actions::onPlayerLeave{7};
inline constexpr Actions::Event Actions::onServerClosed{8};
inline constexpr Actions::Event Actions::onServerJoin{9};
inline constexpr Actions::Event Actions::onCreateLobby{10};
inline constexpr Actions::Event Actions::onMoneyChange{11};
inline constexpr Actions::Event Actions::onCoinChange{12};
inline constexpr Actions::Event Actions::onNameChange{13};

}  // namespace hollow
