#pragma once
// The contract of an item a player can carry, as the hand and the interaction
// driver use it. The item's component implements it beside its Behaviour base; the
// hand finds it on the item's object.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace hollow {

class Object;

class ITakeable {
 public:
  virtual ~ITakeable() = default;

  /// The item's name; matched against ClassName and PointerClassName of usable objects.
  virtual std::string ItemName() const = 0;
  virtual void setItemName(std::string value) { (void)value; }
  /// Mesh the holder's hand shows while it is carried.
  virtual std::string mesh() const { return {}; }
  virtual void setMesh(std::string value) { (void)value; }
  /// Materials (colours) the hand shows with that mesh.
  virtual std::vector<Color> material() const { return {}; }
  virtual void setMaterial(std::vector<Color> value) { (void)value; }
  /// Placement of the hand's display, relative to the hand (Euler degrees).
  virtual Vec3 localPosition() const { return Vec3(0); }
  virtual void setLocalPosition(Vec3 value) { (void)value; }
  virtual Vec3 localRotation() const { return Vec3(0); }
  virtual void setLocalRotation(Vec3 value) { (void)value; }
  /// Sound clip the hand plays when it is taken; empty for none.
  virtual std::string takeClip() const { return {}; }
  virtual void setTakeClip(std::string value) { (void)value; }

  /// Taken by the character whose NetView has view id `ıd`.
  virtual void SetTake(int32_t ıd) = 0;
  /// Consumed: removed on every client.
  virtual void Destroy() = 0;
  /// The holder drops the item (sent by the holder's client).
  virtual void SetDrop() = 0;
  /// The item is released on every client without the holder's own steps (the holder
  /// leaves or quits).
  virtual void SetDropRPCCall() = 0;

  /// The takeable component on `object` (not one being destroyed), or nullptr.
  static ITakeable* On(const Object* object);
};

}  // namespace hollow
