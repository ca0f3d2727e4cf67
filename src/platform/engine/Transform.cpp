/*
 * Keeps each transform's local position, rotation and scale as the stored truth and derives world
 * values on demand. A setter converts world input to the parent's space, stores it and calls
 * Changed, which stamps the transform from a counter in its World. WorldPlacement compares the
 * newest stamp on the path to the root with that of its cached result, so moving a parent needs no
 * walk over its descendants. Reparenting goes through the same stamps and also keeps the child and
 * root lists in step.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(Transform) {
  // Scene event calls find the operation by this string.
  t.Operation("SetActive", &Transform::SetObjectActive);
}

void Transform::SetObjectActive(bool active) {
  object()->SetActive(active);
}

const Transform::Placement& Transform::WorldPlacement() const {
  uint64_t stamp = lastChange();
  // placementKnown_ covers the first call, when the stamp alone could match by chance.
  if (placementKnown_ && placementAt_ == stamp) return placement_;
  // Applied to a point from right to left: scale, then rotate, then move.
  glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1), localScale_);
  if (parent_) {
    const Placement& up = parent_->WorldPlacement();
    placement_.matrix = up.matrix * local;
    placement_.rotation = glm::normalize(up.rotation * localRotation_);
    // A per-axis product that ignores rotation: parent (2, 1, 1) and local (1, 3, 1) give (2, 3,
    // 1).
    placement_.lossyScale = up.lossyScale * localScale_;
  } else {
    placement_ = {local, localRotation_, localScale_};
  }
  placementAt_ = stamp;
  placementKnown_ = true;
  return placement_;
}

glm::mat4 Transform::localToWorldMatrix() const {
  return WorldPlacement().matrix;
}

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Changed();
}

Quat Transform::rotation() const {
  return WorldPlacement().rotation;
}

void Transform::setRotation(Quat q) {
  q = glm::normalize(q);
  // Removes the parent's rotation from the left, so that parent rotation times local rotation
  // gives q again.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  Changed();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::lossyScale() const {
  return WorldPlacement().lossyScale;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return Vec3(localToWorldMatrix() * glm::vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(world, 1));
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  // A local delta is turned but not scaled, so its length stays the same in world units.
  setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(Vec3 degrees) {
  // Multiplying on the right turns about the transform's own axes; normalising stops rounding
  // errors from building up over many calls.
  localRotation_ = glm::normalize(localRotation_ * math::Euler(degrees));
  Changed();
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - position();
  // A target at the same spot gives no direction, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  setRotation(math::LookRotation(dir, worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// Counts a transform as its own child, which is how SetParent also refuses making it its own
// parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

Transform* Transform::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->object()->name() != head) continue;
    if (slash == std::string_view::npos) return c;
    // When this child lacks the rest of the path, the search goes on to siblings of the same name.
    // With two "Arm" children, "Arm/Hand" finds the hand under the second.
    if (Transform* found = c->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world()->roots();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world()->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts places after removal: moving A to 2 in A, B, C gives B, C, A, and 10 clamps
  // to the same result.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::Changed() {
  if (Object* o = object()) changedAt_ = ++o->world()->transformChanges_;
}

uint64_t Transform::lastChange() const {
  uint64_t last = 0;
  for (const Transform* t = this; t; t = t->parent_) last = std::max(last, t->changedAt_);
  return last;
}

// Leaves the transform without a parent and out of the root list; SetParent must then add it to
// one list or the other.
void Transform::Detach() {
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    parent_ = nullptr;
  } else {
    world()->SetRoot(this, false);
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    log().Error("SetParent: " + object()->name() + " cannot become a child of its own descendant " +
                parent->object()->name());
    return;
  }
  if (parent && parent->world() != world()) {
    log().Error("SetParent: " + object()->name() + " and " + parent->object()->name() +
                " belong to different worlds");
    return;
  }
  // Read before Detach, while the old parent still defines the world values.
  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  Detach();
  parent_ = parent;
  // Gives the newest stamp, so a placement cached under the old parent cannot match, even if the
  // new chain is older.
  Changed();
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    world()->SetRoot(this, true);
  }
  if (worldPositionStays) {
    setPosition(pos);
    setRotation(rot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    // World scale 2 under a parent scale of 4 stores 0.5. An axis where the parent is zero cannot
    // be divided and keeps the world value.
    localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z);
    Changed();
  }
  object()->RefreshActive();
}

}  // namespace hollow
