#pragma once
// A component with a lifecycle. The World calls, in this order for each behaviour:
// Awake (when its object is first active), OnEnable, Start (before its first
// frame), then each frame FixedUpdate (per physics step), Update, LateUpdate;
// OnDisable when it or its object stops being active; OnDestroy at the end.

#include <cstdint>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace hollow {

class Collider;
struct Collision;

class Behaviour : public Component {
  HOLLOW_COMPONENT(Behaviour, Component)

 public:
  bool enabled() const { return enabled_; }
  /// Enabling or disabling runs OnEnable/OnDisable when the object is active.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return activeAndEnabled_; }
  /// The World's lifeSerial() when this behaviour last came to life: woken, on an active
  /// object, not being destroyed. Enabling it alone does not move it.
  uint64_t liveSince() const { return liveSince_; }

  /// Runs the routine at once up to its first wait. Refused (empty handle, logged)
  /// while the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  /// Calls this behaviour's parameterless operation `name` after `delay` seconds of
  /// game time. Unknown names are logged and skipped.
  void Invoke(std::string_view name, float delay);
  /// Cancels the pending calls of `name`; with no name, all of them.
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

 public:
  /// Contact callbacks, delivered during the physics step.
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

 private:
  friend class World;
  friend class Object;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool activeAndEnabled_ = false;
  bool startQueued_ = false;
  bool live_ = false;
  uint64_t liveSince_ = 0;
};

}  // namespace hollow
