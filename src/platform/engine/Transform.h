#pragma once
// Placement of an object: local position, rotation and scale relative to its
// parent, and its place among its parent's children.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/Component.h"

namespace hollow {

class Transform : public Component {
  HOLLOW_COMPONENT(Transform, Component)

 public:
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) {
    localPosition_ = p;
    Changed();
  }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    Changed();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    Changed();
  }
  /// Local rotation as Euler angles in degrees.
  Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void setLocalEulerAngles(Vec3 degrees) {
    localRotation_ = math::Euler(degrees);
    Changed();
  }

  /// World placement.
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(math::Euler(degrees)); }
  Vec3 lossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * math::Forward(); }
  Vec3 right() const { return rotation() * math::Right(); }
  Vec3 up() const { return rotation() * math::Up(); }

  glm::mat4 localToWorldMatrix() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

  /// Moves by `delta`, in local axes unless `worldSpace`.
  void Translate(Vec3 delta, bool worldSpace = false);
  /// Turns by Euler angles in degrees about the local axes.
  void Rotate(Vec3 degrees);
  /// Turns so that forward points at `target`.
  void LookAt(Vec3 target, Vec3 worldUp = math::Up());

  /// Shows or hides the whole object; scene events reach it as Transform.SetActive.
  void SetObjectActive(bool active);

  Transform* parent() const { return parent_; }
  /// The World's change count (World::transformChanges) at the last change of this
  /// transform's placement or parent, or of any of its ancestors': what a cache of its
  /// world pose compares to.
  uint64_t lastChange() const;
  /// Re-parents; `worldPositionStays` keeps the world placement, else the local one.
  /// Making an object its own ancestor is refused with a logged error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  bool IsChildOf(const Transform* ancestor) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  /// Child by sibling index; nullptr when out of range.
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  /// A descendant by name or by path ("Body/Head"); nullptr when there is none.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

 private:
  friend class World;
  friend class Object;
  void Detach();
  /// Counts a change of placement or parent in the World (see World::transformChanges).
  void Changed();

  Vec3 localPosition_{0};
  Quat localRotation_ = math::Identity();
  Vec3 localScale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t changedAt_ = 0;  ///< see lastChange

  // The world placement, worked out from the parents on first use after a change.
  struct Placement {
    glm::mat4 matrix{1};
    Quat rotation = math::Identity();
    Vec3 lossyScale{1};
  };
  const Placement& WorldPlacement() const;
  mutable Placement placement_;
  mutable uint64_t placementAt_ = 0;  ///< lastChange when placement_ was worked out
  mutable bool placementKnown_ = false;
};

}  // namespace hollow
