#pragma once
// A scene or template as read from its file and checked: every type, field,
// reference and operation already resolved, so building it cannot fail halfway.

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/TypeInfo.h"
#include "platform/engine/Value.h"

namespace hollow {

struct SceneValue {
  enum class Kind { Plain, Object, Component, List, Event };
  struct Call {
    int target = -1;  // object index
    const TypeInfo* component = nullptr;
    const OperationInfo* operation = nullptr;
    std::vector<SceneValue> argument;  // empty or one
  };

  Kind kind = Kind::Plain;
  Value plain;
  int object = -1;                      // Object and Component: index into SceneData::objects
  const TypeInfo* component = nullptr;  // Component
  std::vector<SceneValue> items;        // List
  std::vector<Call> calls;              // Event
};

struct ComponentData {
  const TypeInfo* type = nullptr;
  std::vector<std::pair<const FieldInfo*, SceneValue>> fields;
};

struct ObjectData {
  std::string name;
  std::string id;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0};
  Quat rotation = math::Identity();
  Vec3 scale{1};
  int parent = -1;  // index of the parent; parents come before their children
  std::vector<ComponentData> components;
};

struct SceneData {
  std::string file;  // where it was read from, for messages
  std::vector<ObjectData> objects;
};

}  // namespace hollow
