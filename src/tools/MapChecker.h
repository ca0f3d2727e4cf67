#pragma once
// Checks a map scene for what a match relies on and a level designer can get wrong:
// the players' spawn points on the navigation mesh for every day and player slot, the
// monster's spawn and patrol points reachable from them, the hiding places' exits, the
// items and their spawn points, the uses that need an item, both escapes and unique
// view ids. A scene event that calls a missing object, component or operation is
// refused by the loader itself, and that refusal is the map's one problem. The scene is
// loaded in a World of its own as the game loads it (built and woken, never started)
// and its navigation mesh baked.
//
//   std::string error;
//   auto problems = MapChecker::Check("House", error);  // nullopt: no such map
//   for (const auto& p : *problems) puts(MapChecker::Line(p).c_str());

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/engine/Math.h"

namespace hollow {

class Bike;
class Component;
class Fuel;
class GameRunner;
class Item;
class ItemSpawner;
class NavMesh;
class Object;
class Transform;
class TypeInfo;
class World;
struct ObjectData;
struct PersistentCall;

class MapChecker {
 public:
  /// Players a room holds at most (the room form offers 2 to 4).
  static constexpr int32_t kMaxPlayers = 4;
  /// Metres from the mesh at which a point still stands on it: a character's origin
  /// is up to a metre above its feet.
  static constexpr float kOnMesh = 1.0f;

  struct Problem {
    std::string object;  ///< scene path of the object at fault, e.g. "ItemSpawner/SpawnPoint_03"
    std::string what;
  };

  /// Loads `map` and checks it. `map` is the scene of a map of content/scenes.json by
  /// name, or the path of a scene file (it holds a '/' or ends in ".json"). A scene
  /// that does not load is one problem. Nothing, with `error` set, when there is no
  /// such map or file.
  static std::optional<std::vector<Problem>> Check(std::string_view map, std::string& error);

  /// "OBJECT: WHAT"; WHAT alone for the scene as a whole.
  static std::string Line(const Problem& problem);

  /// An object's scene path, "Parent/Child"; empty for none.
  static std::string PathOf(const Object* object);
  static std::string PathOf(const Component* component);

 private:
  // One call of a scene event and the component whose event it is.
  struct Wire {
    const Component* holder;
    const PersistentCall* call;
  };

  explicit MapChecker(World& world);
  bool Load(GameRunner& runner, std::string_view map, std::string& error);
  void Run();

  void ReadPlayer();
  void CheckViewIds();
  void CheckPlayerSpawns();
  void CheckMonster();
  void CheckChasers();
  void CheckHidingPlaces();
  void CheckItems();
  void CheckSpawner(const ItemSpawner& spawner);
  void CheckTakeable(const Item& item, const ObjectData& root);
  void CheckUses();
  void CheckBike();
  void CheckFuel(const Bike& bike, const Fuel& tank);
  void CheckMainDoor();

  /// The first item of `choices` (each item's point ids, in placing order) that some
  /// draw of the spawner leaves without a free point; -1 when every draw places all.
  static int LeftOut(const std::vector<std::vector<int32_t>>& choices,
                     std::map<int32_t, int> capacity);
  /// `item` is placed for `user`'s `use`, and each place it may get is within reach.
  void NeedItem(const Component* user, const std::string& item, std::string_view use);

  void ReportScene(std::string what);
  void Report(const Object* object, std::string what);
  void Report(const Component* component, std::string what);
  template <class T>
  std::vector<T*> All() const;
  std::optional<Vec3> OnMesh(Vec3 point, float within) const;
  /// A walkable spot within `within` of `point` that a walk from the first player
  /// spawn gets to.
  bool Reachable(Vec3 point, float within) const;
  /// The nearest such spot.
  std::optional<Vec3> ReachableSpot(Vec3 point, float within) const;
  /// Marks every part of the mesh that a walk from `from` gets to.
  void Flood(Vec3 from);
  /// A player standing on a reachable spot can aim at `target`.
  bool Usable(Vec3 target) const;
  std::vector<Wire> Wires() const;
  /// The calls of `component`.`operation` on `target`, in any scene event.
  std::vector<const Wire*> Callers(const Object* target, const TypeInfo& component,
                                   std::string_view operation) const;

  World& world_;
  const NavMesh* mesh_ = nullptr;
  std::optional<Vec3> origin_;              // the first player spawn, on the mesh
  std::unordered_set<uint64_t> reachable_;  // polygons a walk from origin_ gets to
  float reach_ = 2.5f;                      // the aim ray's length
  float eyeHeight_ = 1.7f;                  // the aim ray's start above the feet
  int32_t aimMask_ = ~0;                    // the layers the aim ray hits
  int32_t maxDay_ = 0;
  std::vector<Wire> wires_;
  std::set<std::string> available_;  // item names placed or lying in the scene
  std::map<std::string, std::vector<const Transform*>> itemPlaces_;  // by item name
  std::set<std::string> placesChecked_;
  std::vector<Problem> problems_;
};

}  // namespace hollow
