/*
 * Turns JSON text into a SceneData tree in two passes, stopping at the first error. The first pass
 * walks objects, components and fields depth first, stores plain values at once and queues
 * references and event calls, because they may name objects that come later in the text. The
 * second pass looks up the queued ids and fills in object indexes, types and operations. The
 * queues hold raw pointers into the result, so the vectors that own those slots are sized before a
 * pointer is taken. Errors inside the reader travel as exceptions, which Parse turns into its
 * error string.
 */
#include "platform/engine/SceneParser.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"

namespace hollow {
namespace {

using json = nlohmann::json;

/// Arrays and objects inside one another; far past any scene the editor writes.
constexpr int kMaxNesting = 256;

// Thrown by Reader::Fail and caught in Parse, so the recursive readers need no error result to
// hand upwards.
struct Failure {
  std::string message;
};

// A reference seen while reading, checked once every object is known.
struct PendingRef {
  std::string id;
  const TypeInfo* component;  // nullptr for an object reference
  std::string place;
  // Points into a component's fields, a list's items or a call's argument; that buffer must stay
  // put until ResolveRefs has written the object index here.
  SceneValue* slot;
};

struct PendingCall {
  std::string place;
  SceneValue::Call* call;
  std::string targetId;
  std::string componentName;
  std::string operationName;
  // Kept as raw JSON because its type is known only once the operation is found. It points into
  // the document held by Parse, which must outlive the Reader's work.
  const json* argument;  // nullptr when absent
};

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  SceneData Read(const json& root) {
    data_.file = file_;
    if (!root.is_object()) Fail("/", "the file must hold a JSON object");
    auto objects = root.find("objects");
    if (objects == root.end() || !objects->is_array()) Fail("/", "missing \"objects\" array");
    for (auto key = root.begin(); key != root.end(); ++key)
      if (key.key() != "objects") Fail("/", "unknown key \"" + key.key() + "\"");
    for (size_t i = 0; i < objects->size(); ++i)
      ReadObject((*objects)[i], -1, "/objects/" + std::to_string(i));
    // Both steps need the complete id table. ResolveRefs also empties its queue, so its second run
    // at the end of ResolveCalls sees only references found in call arguments.
    ResolveRefs();
    ResolveCalls();
    // data_ is a member, so a plain return would copy the whole scene. The move leaves this Reader
    // good for one Read only.
    return std::move(data_);
  }

 private:
  // Being noreturn lets ReadQuat end in a Fail without returning a value. A message reads like:
  // a.json: /objects/0 ("Door")/components/0 Door.speed: expected a number.
  [[noreturn]] void Fail(const std::string& place, const std::string& what) {
    throw Failure{file_ + ": " + place + ": " + what};
  }

  static std::string Quote(const std::string& s) { return "\"" + s + "\""; }

  // Appends the object before its children, so a parent's index is always lower than its
  // children's. Object A with child B, followed by C, gives A 0 (parent -1), B 1 (parent 0) and C
  // 2 (parent -1).
  void ReadObject(const json& j, int parent, const std::string& place) {
    if (!j.is_object()) Fail(place, "an object entry must be a JSON object");
    int index = static_cast<int>(data_.objects.size());
    data_.objects.emplace_back();
    // Later entries may grow the vector, so fill through the index.
    auto obj = [&]() -> ObjectData& { return data_.objects[index]; };
    obj().parent = parent;
    // Remembered here and read after the loop: the JSON library iterates keys in sorted order, so
    // "components" comes before "name", and component errors quote the object's name.
    const json* components = nullptr;
    const json* children = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const json& v = it.value();
      std::string at = place + "/" + key;
      if (key == "name") {
        if (!v.is_string()) Fail(at, "\"name\" must be a string");
        obj().name = v.get<std::string>();
      } else if (key == "id") {
        if (!v.is_string() || v.get<std::string>().empty())
          Fail(at, "\"id\" must be a non-empty string");
        std::string id = v.get<std::string>();
        // ids_ covers the whole file, so an id must be unique across all nesting levels, not just
        // among siblings. An object without an id is allowed, but no reference can reach it.
        if (!ids_.emplace(id, index).second) Fail(at, "duplicate id " + Quote(id));
        obj().id = id;
      } else if (key == "tag") {
        if (!v.is_string()) Fail(at, "\"tag\" must be a string");
        obj().tag = v.get<std::string>();
      } else if (key == "layer") {
        // The range is tested on 64 bits, before the value is narrowed to int. A number written as
        // 2.0 counts as floating point and is refused.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31)
          Fail(at, "\"layer\" must be an integer from 0 to 31");
        obj().layer = v.get<int>();
      } else if (key == "active") {
        if (!v.is_boolean()) Fail(at, "\"active\" must be true or false");
        obj().active = v.get<bool>();
      } else if (key == "position") {
        obj().position = ReadVec3(v, at);
      } else if (key == "rotation") {
        obj().rotation = ReadQuat(v, at);
      } else if (key == "scale") {
        obj().scale = ReadVec3(v, at);
      } else if (key == "components") {
        if (!v.is_array()) Fail(at, "\"components\" must be an array");
        components = &v;
      } else if (key == "children") {
        if (!v.is_array()) Fail(at, "\"children\" must be an array");
        children = &v;
      } else {
        Fail(at, "unknown key " + Quote(key));
      }
    }
    // Tested after the loop so that a missing name and an empty one are both caught.
    if (obj().name.empty()) Fail(place, "an object needs a \"name\"");
    std::string objPlace = place + " (" + Quote(obj().name) + ")";
    if (components)
      for (size_t i = 0; i < components->size(); ++i)
        ReadComponent((*components)[i], index, objPlace + "/components/" + std::to_string(i));
    if (children)
      for (size_t i = 0; i < children->size(); ++i)
        ReadObject((*children)[i], index, place + "/children/" + std::to_string(i));
  }

  void ReadComponent(const json& j, int objectIndex, const std::string& place) {
    if (!j.is_object()) Fail(place, "a component entry must be a JSON object");
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) Fail(place, "a component needs a \"type\" string");
    std::string typeName = type->get<std::string>();
    const TypeInfo* info = TypeInfo::Find(typeName);
    if (!info) Fail(place, "unknown component type " + Quote(typeName));
    if (!info->creatable()) Fail(place, "component type " + Quote(typeName) + " cannot be created");
    if (typeName == "Transform")
      Fail(place, "every object has its Transform already; use position, rotation and scale");
    // Checked only once the type is known to be valid, so a wrong type is reported ahead of a
    // stray key.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "type" && it.key() != "fields") Fail(place, "unknown key " + Quote(it.key()));
    std::string at = place + " " + typeName;
    // Components are stored before their fields are read: references keep
    // pointers into them, so the vector must not grow afterwards.
    auto& comps = data_.objects[objectIndex].components;
    comps.push_back(ComponentData{info, {}});
    ComponentData& comp = comps.back();
    auto fields = j.find("fields");
    // Without "fields" the component is still stored, with an empty field list.
    if (fields == j.end()) return;
    if (!fields->is_object()) Fail(at, "\"fields\" must be an object");
    // ReadValue queues pointers to the values stored here. Without the reserve, a later
    // emplace_back could move the buffer and leave those pointers dangling; one entry per JSON key
    // is all that is added.
    comp.fields.reserve(fields->size());
    // Created for the first plain value and shared by the remaining fields of this component; it
    // is destroyed on return and never enters the scene.
    std::unique_ptr<Component> scratch;
    for (auto it = fields->begin(); it != fields->end(); ++it) {
      const FieldInfo* field = info->FindField(it.key());
      std::string fieldPlace = at + "." + it.key();
      if (!field) Fail(fieldPlace, "unknown field " + Quote(it.key()) + " on " + typeName);
      comp.fields.emplace_back(field, SceneValue{});
      SceneValue& value = comp.fields.back().second;
      ReadValue(it.value(), field->type, fieldPlace, value);
      // A field type may take less than its kind allows (a colour is 3 or 4 numbers):
      // try plain values on a scratch component now, so that building cannot fail.
      Value plain;
      if (ToPlain(value, plain)) {
        if (!scratch) scratch = info->Create();
        if (!field->set(*scratch, plain))
          Fail(fieldPlace, "the value does not fit " + Describe(field->type));
      }
    }
  }

  // Converts a value made only of plain parts. A list holding a resolved kind such as Object,
  // Component or Event returns false and leaves out untouched, so the caller skips the trial set;
  // an empty list converts and is tried.
  static bool ToPlain(const SceneValue& v, Value& out) {
    if (v.kind == SceneValue::Kind::Plain) return out = v.plain, true;
    if (v.kind != SceneValue::Kind::List) return false;
    ValueList list;
    for (const auto& item : v.items) {
      Value p;
      if (!ToPlain(item, p)) return false;
      list.push_back(std::move(p));
    }
    out = Value(std::move(list));
    return true;
  }

  Vec3 ReadVec3(const json& v, const std::string& at) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number())
      Fail(at, "expected a vector [x, y, z]");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }

  Quat ReadQuat(const json& v, const std::string& at) {
    // The element count picks the meaning: three numbers are Euler angles, four are a quaternion.
    if (v.is_array() && v.size() == 3) {
      Vec3 e = ReadVec3(v, at);
      return math::Euler(e);
    }
    if (v.is_array() && v.size() == 4 && v[0].is_number() && v[1].is_number() && v[2].is_number() &&
        v[3].is_number()) {
      // The constructor takes w first while the file puts it last. [0, 0, 0, 2] becomes w = 2 with
      // a zero vector part, and normalising turns that into the identity.
      Quat q(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
      // Normalising divides by the length, so one near zero has to be refused first.
      if (glm::length(q) < 1e-6f) Fail(at, "a quaternion cannot be zero");
      return glm::normalize(q);
    }
    Fail(at, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
  }

  // Writes into out in place instead of returning a value, because queued references and calls
  // keep the address of out or of its elements.
  void ReadValue(const json& v, FieldType type, const std::string& at, SceneValue& out) {
    using K = FieldType::Kind;
    switch (type.kind) {
      case K::Bool:
        if (!v.is_boolean()) Fail(at, "expected true or false");
        out.plain = Value(v.get<bool>());
        return;
      case K::Int: {
        if (!v.is_number_integer()) Fail(at, "expected an integer");
        int64_t i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
          Fail(at, "integer out of range");
        out.plain = Value(static_cast<int32_t>(i));
        return;
      }
      case K::Float:
        // Whole numbers are welcome here, so "speed": 2 fits a Float field.
        if (!v.is_number()) Fail(at, "expected a number");
        out.plain = Value(v.get<float>());
        return;
      case K::String:
        if (!v.is_string()) Fail(at, "expected a string");
        out.plain = Value(v.get<std::string>());
        return;
      case K::Vec3:
        out.plain = Value(ReadVec3(v, at));
        return;
      case K::Quat:
        out.plain = Value(ReadQuat(v, at));
        return;
      case K::Object:
      case K::Component: {
        if (v.is_null()) return;  // stays none: an empty reference
        if (!v.is_object() || !v.contains("ref") || !v["ref"].is_string())
          Fail(at, "expected a reference {\"ref\": \"<id>\"} or null");
        // Stays nullptr for an object reference, which tells ResolveRefs to check only that the id
        // exists.
        const TypeInfo* component = type.kind == K::Component ? type.component() : nullptr;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (it.key() == "ref") continue;
          // "component" is accepted only by a component field; on an object field it is an unknown
          // key like any other.
          if (it.key() != "component" || type.kind != K::Component || !it->is_string())
            Fail(at, "unknown key " + Quote(it.key()) + " in a reference");
          // Names which component of the object, when the field takes a base type.
          std::string name = it->get<std::string>();
          const TypeInfo* named = TypeInfo::Find(name);
          if (!named) Fail(at, "unknown component type " + Quote(name));
          // The named type may narrow the field's type but not leave it; the check in ResolveRefs
          // then uses the narrower type.
          if (!named->IsA(*component)) Fail(at, name + " is not a " + component->name());
          component = named;
        }
        out.kind = type.kind == K::Object ? SceneValue::Kind::Object : SceneValue::Kind::Component;
        out.component = component;
        // The id is not looked up yet, since its object may not have been read.
        refs_.push_back({v["ref"].get<std::string>(), out.component, at, &out});
        return;
      }
      case K::List: {
        if (!v.is_array()) Fail(at, "expected an array");
        out.kind = SceneValue::Kind::List;
        // Sized once up front: the elements' addresses may be queued while the loop is still
        // running.
        out.items.resize(v.size());
        // Carries the list's component type along, so each reference in the list is checked
        // against it just as a single reference would be.
        FieldType element{type.element, FieldType::Kind::Int, type.componentType};
        for (size_t i = 0; i < v.size(); ++i)
          ReadValue(v[i], element, at + "[" + std::to_string(i) + "]", out.items[i]);
        return;
      }
      case K::Event: {
        if (!v.is_array()) Fail(at, "expected an array of calls");
        out.kind = SceneValue::Kind::Event;
        // Sized before the loop because each PendingCall keeps a pointer to its element.
        out.calls.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
          std::string callAt = at + "[" + std::to_string(i) + "]";
          const json& c = v[i];
          if (!c.is_object()) Fail(callAt, "a call must be a JSON object");
          PendingCall p{callAt, &out.calls[i], "", "", "", nullptr};
          for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            if (key == "target" || key == "component" || key == "operation") {
              if (!it->is_string()) Fail(callAt + "." + key, "expected a string");
              (key == "target"      ? p.targetId
               : key == "component" ? p.componentName
                                    : p.operationName) = it->get<std::string>();
            } else if (key == "argument") {
              p.argument = &*it;
            } else {
              Fail(callAt, "unknown key " + Quote(key) + " in a call");
            }
          }
          // Catches absent keys and empty strings alike, as the three names start out empty.
          if (p.targetId.empty() || p.componentName.empty() || p.operationName.empty())
            Fail(callAt, "a call needs \"target\", \"component\" and \"operation\"");
          calls_.push_back(p);
        }
        return;
      }
    }
  }

  int ObjectIndex(const std::string& id, const std::string& at) {
    auto it = ids_.find(id);
    if (it == ids_.end()) Fail(at, "unknown reference " + Quote(id));
    return it->second;
  }

  // Searches the listed components in file order and returns the first that is of the type or
  // derives from it. An object's own Transform is not in this list, which is why both callers let
  // that type through separately.
  const TypeInfo* ComponentOn(int object, const TypeInfo& type) const {
    for (const auto& c : data_.objects[object].components)
      if (c.type->IsA(type)) return c.type;
    return nullptr;
  }

  void ResolveRefs() {
    for (auto& r : refs_) {
      int index = ObjectIndex(r.id, r.place);
      // For an object reference r.component is null and the component test is skipped.
      if (r.component && !ComponentOn(index, *r.component) && r.component->name() != "Transform")
        Fail(r.place, "object " + Quote(r.id) + " has no " + r.component->name());
      r.slot->object = index;
    }
    refs_.clear();
  }

  // Checks target, component and operation in that order, then reads the constant argument against
  // the operation's parameter type.
  void ResolveCalls() {
    // Arguments may hold references themselves; those are resolved afterwards.
    for (auto& p : calls_) {
      SceneValue::Call& call = *p.call;
      call.target = ObjectIndex(p.targetId, p.place);
      const TypeInfo* type = TypeInfo::Find(p.componentName);
      if (!type) Fail(p.place, "unknown component type " + Quote(p.componentName));
      if (!ComponentOn(call.target, *type) && type->name() != "Transform")
        Fail(p.place, "object " + Quote(p.targetId) + " has no " + p.componentName);
      call.component = type;
      call.operation = type->FindOperation(p.operationName);
      if (!call.operation)
        Fail(p.place, "unknown operation " + Quote(p.operationName) + " on " + p.componentName);
      size_t params = call.operation->params.size();
      // A constant needs an operation with exactly one parameter. Without a constant, zero or one
      // parameter passes and two or more fail.
      if (p.argument) {
        if (params != 1)
          Fail(p.place, p.operationName + " takes " + std::to_string(params) +
                            " argument(s); a constant argument needs exactly one");
        // Sized before reading, since an argument that is a reference queues the address of this
        // element.
        call.argument.resize(1);
        ReadValue(*p.argument, call.operation->params[0], p.place + ".argument", call.argument[0]);
      } else if (params > 1) {
        Fail(p.place, p.operationName + " takes " + std::to_string(params) + " arguments");
      }
    }
    calls_.clear();
    // Picks up the references that the arguments have just queued.
    ResolveRefs();
  }

  std::string file_;
  SceneData data_;
  std::map<std::string, int> ids_;
  std::vector<PendingRef> refs_;
  std::vector<PendingCall> calls_;
};

}  // namespace

std::optional<SceneData> SceneParser::Parse(std::string_view text, const std::string& file,
                                            std::string& error) {
  // The reader below walks children recursively; a bound on the nesting keeps a
  // hostile file from running it off the stack.
  bool tooDeep = false;
  // Once set, tooDeep makes the callback reject every later value, so the tree stops growing while
  // the parser reads on. A syntax error further along is therefore reported instead of the depth.
  auto depthGuard = [&tooDeep](int depth, json::parse_event_t, json&) {
    if (depth > kMaxNesting) tooDeep = true;
    return !tooDeep;
  };
  json root;
  try {
    root = json::parse(text, depthGuard);
  } catch (const json::parse_error& e) {
    // Report the line and column of the byte where reading stopped.
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    error = file + ": line " + std::to_string(line) + ", column " + std::to_string(col) +
            ": malformed JSON";
    return std::nullopt;
  } catch (const json::exception& e) {
    // A number too large for a double, and the like.
    error = file + ": " + e.what();
    return std::nullopt;
  }
  // Must come before the Reader runs, because the rejected values are gone from root.
  if (tooDeep) {
    error = file + ": nested deeper than " + std::to_string(kMaxNesting) + " levels";
    return std::nullopt;
  }
  try {
    return Reader(file).Read(root);
  } catch (const Failure& f) {
    error = f.message;
    return std::nullopt;
  } catch (const json::exception& e) {
    error = file + ": " + e.what();
    return std::nullopt;
  }
}

std::optional<SceneData> SceneParser::ParseFile(const std::string& path, const std::string& label,
                                                std::string& error) {
  // Binary mode keeps the bytes as they are on disk, so error columns match the file. An empty
  // file opens normally and then fails in Parse as malformed JSON.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = label + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), label, error);
}

}  // namespace hollow
