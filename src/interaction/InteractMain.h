#pragma once
// The local player's interaction driver, on the player character. Every frame it
// casts the aim ray from the camera through the on-screen "Cursor", shows "Cursor2"
// while the ray rests on a collider tagged "Interact" and runs the pointer events of
// the object it rests on. A press of "InteractButton" casts once more and uses what
// it hits: it picks up items and uses objects, with a free hand or with the matching
// held item, sending the use to every client. The use key does the same, and gets
// the character out of a hiding place. A refused use shows the object's tip for 3
// seconds. Other players' characters have it switched off.

#include <cstdint>
#include <string>

#include "interaction/contract/IInteractable.h"
#include "platform/engine/Behaviour.h"
#include "platform/net/NetView.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/Hand.h"

namespace hollow {

class InteractMain : public Behaviour {
  HOLLOW_COMPONENT(InteractMain, Behaviour)

 public:
  static constexpr float kTipSeconds = 3;

  float RaycastDistance = 0;  ///< metres
  Ref<Camera> Cam;            ///< the aim ray starts here
  int32_t Mask = 0;           ///< layers the aim ray can hit
  Ref<hollow::Hand> hand;
  ObjectRef Cursor;   ///< found by name; the aim ray goes through its screen position
  ObjectRef Cursor2;  ///< found by name; shown over usable objects
  ObjectRef newhand;  ///< not read
  bool handanimation = false;
  bool recycle = false;
  Ref<Transform> rayOrigin;
  float radius = 1;
  int32_t layerMask = 0;
  float handspeed = 0;

 private:
  bool hold = false;  // not read

 public:
  Ref<Image> image;   ///< of Cursor
  Ref<Image> image2;  ///< of Cursor2: enabled exactly while the ray rests on an "Interact" collider

 private:
  Ref<EventTrigger> interacttriger;  // of "InteractButton"
  Ref<Text> tipText;                 // of "TipText"

 public:
  Ref<net::NetView> PV;  ///< the local character's; its view id goes with every use

 private:
  Ref<Component> currenPointEnter;  // the entered object, its exit still due
  RoutineHandle currentCoroutine;   // the last tip routine started

 public:
  /// Uses what the aim ray hits (bound to the pointer-down of "InteractButton").
  void Interact();
  /// The use key: uses what the aim rests on, or leaves the hiding place the character is in.
  void UseKey();
  /// Shows `tex` in the tip text for 3 seconds.
  Routine Tips(std::string tex);
  /// Stops the remembered tip routine and clears the tip text.
  void StopTips();

  /// The object whose pointer-enter ran and whose exit is still due; nullptr when none.
  IInteractable* entered() const;
  /// The shown tip; empty when none.
  std::string tip() const;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool AimRay(RaycastHit& hit) const;
  void ExitStep();
  void Refuse(IInteractable& target);
  uint64_t listener_ = 0;
};

}  // namespace hollow
