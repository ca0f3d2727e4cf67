#pragma once
// The contract of an item a player can carry, as the hand uses it. The item's
// component implements it beside its Behaviour base; the hand finds it on the
// item's object.

#include <string>

namespace hollow {

class Object;

class ITakeable {
 public:
  virtual ~ITakeable() = default;

  /// The item's name.
  virtual std::string ItemName() const = 0;
  /// The holder drops the item (sent by the holder's client).
  virtual void SetDrop() = 0;
  /// The item is released on every client without the holder's own steps (the holder
  /// leaves or quits).
  virtual void SetDropRPCCall() = 0;

  /// The takeable component on `object`, or nullptr.
  static ITakeable* On(const Object* object);
};

}  // namespace hollow
