#pragma once
// The contract of every usable object (doors, switches, hiding places, the bike,
// the puzzle's cubes). The interaction driver asks an object how it wants to be
// used and then calls Interact, directly or as the remote call "Interact" on every
// client. Implementers keep the twelve properties in private stores with plain
// accessors; InteractProperties below is that store, shared by every implementer.

#include <cstdint>
#include <string>

#include "platform/engine/SceneEvent.h"

namespace hollow {

class Object;
class ITakeable;

class IInteractable {
 public:
  virtual ~IInteractable() = default;

  /// Uses the object. `viewıd` is the using character's view id, or the object's own
  /// when the monster opens a door; implementers that do not need it ignore it.
  virtual void Interact(int32_t viewıd) = 0;

  /// True: used with a free hand. False: only while holding the item named ClassName.
  virtual bool UseHand() const = 0;
  virtual void setUseHand(bool value) = 0;
  /// May be used now.
  virtual bool CanInteract() const = 0;
  virtual void setCanInteract(bool value) = 0;
  /// Used with its item, the item is consumed on every client.
  virtual bool DestroyWhenInteract() const = 0;
  virtual void setDestroyWhenInteract(bool value) = 0;
  /// Its pointer events fire when the aim ray enters and leaves it.
  virtual bool InteractWhenEnter() const = 0;
  virtual void setInteractWhenEnter(bool value) = 0;
  /// Carried along; nothing reads it.
  virtual bool Hold() const = 0;
  virtual void setHold(bool value) = 0;
  /// What using it does, where the implementer runs it.
  virtual SceneEvent& OnInteractEvent() = 0;
  virtual void setOnInteractEvent(SceneEvent value) = 0;
  /// Run when the aim ray starts resting on it, and when it leaves.
  virtual SceneEvent& OnPointerEnter() = 0;
  virtual void setOnPointerEnter(SceneEvent value) = 0;
  virtual SceneEvent& OnPointerExit() = 0;
  virtual void setOnPointerExit(SceneEvent value) = 0;
  /// Carried along; nothing fills or reads it (ClassName names the needed item).
  virtual ITakeable* NeededObject() const = 0;
  virtual void setNeededObject(ITakeable* value) = 0;
  /// The item that uses it (compared with the held item's ItemName).
  virtual const std::string& ClassName() const = 0;
  virtual void setClassName(std::string value) = 0;
  /// The item that must be held for the pointer events of an item-used object.
  virtual const std::string& PointerClassName() const = 0;
  virtual void setPointerClassName(std::string value) = 0;
  /// Shown for 3 seconds when a use is refused.
  virtual const std::string& TipText() const = 0;
  virtual void setTipText(std::string value) = 0;

  /// The usable component on `object` (not one being destroyed), or nullptr.
  static IInteractable* On(const Object* object);
};

/// The twelve property stores of the contract with their plain accessors.
class InteractProperties : public IInteractable {
 public:
  bool UseHand() const override { return useHand_; }
  void setUseHand(bool value) override { useHand_ = value; }
  bool CanInteract() const override { return canInteract_; }
  void setCanInteract(bool value) override { canInteract_ = value; }
  bool DestroyWhenInteract() const override { return destroyWhenInteract_; }
  void setDestroyWhenInteract(bool value) override { destroyWhenInteract_ = value; }
  bool InteractWhenEnter() const override { return interactWhenEnter_; }
  void setInteractWhenEnter(bool value) override { interactWhenEnter_ = value; }
  bool Hold() const override { return hold_; }
  void setHold(bool value) override { hold_ = value; }
  SceneEvent& OnInteractEvent() override { return onInteractEvent_; }
  void setOnInteractEvent(SceneEvent value) override { onInteractEvent_ = std::move(value); }
  SceneEvent& OnPointerEnter() override { return onPointerEnter_; }
  void setOnPointerEnter(SceneEvent value) override { onPointerEnter_ = std::move(value); }
  SceneEvent& OnPointerExit() override { return onPointerExit_; }
  void setOnPointerExit(SceneEvent value) override { onPointerExit_ = std::move(value); }
  ITakeable* NeededObject() const override { return neededObject_; }
  void setNeededObject(ITakeable* value) override { neededObject_ = value; }
  const std::string& ClassName() const override { return className_; }
  void setClassName(std::string value) override { className_ = std::move(value); }
  const std::string& PointerClassName() const override { return pointerClassName_; }
  void setPointerClassName(std::string value) override { pointerClassName_ = std::move(value); }
  const std::string& TipText() const override { return tipText_; }
  void setTipText(std::string value) override { tipText_ = std::move(value); }

 private:
  bool useHand_ = false;
  ITakeable* neededObject_ = nullptr;
  SceneEvent onInteractEvent_;
  bool hold_ = false;
  bool canInteract_ = false;
  std::string className_;
  std::string tipText_;
  bool destroyWhenInteract_ = false;
  bool interactWhenEnter_ = false;
  SceneEvent onPointerEnter_;
  SceneEvent onPointerExit_;
  std::string pointerClassName_;
};

}  // namespace hollow
