/*
 * Loads one map into a World of its own and lists what would keep it from being played through.
 * Check is the way in: Load builds the scene, Run goes through the checks, and each check adds to
 * the shared list of problems. The order in Run matters. ReadPlayer sets the reach, eye height and
 * layer mask of the aim ray, CheckPlayerSpawns picks the origin from which all walking is judged,
 * and CheckItems records which items exist and where, before NeedItem asks for them on behalf of
 * the usable objects and the bike.
 */
#include "tools/MapChecker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "interaction/Bike.h"
#include "interaction/Fuel.h"
#include "interaction/FuelTank.h"
#include "interaction/Hideable.h"
#include "interaction/InteractMain.h"
#include "interaction/Item.h"
#include "interaction/ItemSpawner.h"
#include "interaction/MainDoor.h"
#include "interaction/SpawnPoint.h"
#include "interaction/TakeableBase.h"
#include "interaction/contract/InteractBase.h"
#include "lobby/MapData.h"
#include "monster/EnemyAI.h"
#include "monster/EnemyManager.h"
#include "monster/StupidAI.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneParser.h"
#include "platform/engine/World.h"
#include "platform/nav/ColliderGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavWorld.h"
#include "platform/net/NetView.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "session/DayTransforms.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "tools/GameRunner.h"

namespace hollow {
namespace {

const Vec3 kUp{0, 1, 0};
constexpr std::string_view kInteractTag = "Interact";  // what the aim ray uses

// The length is bounded by snprintf, so an enormous value is cut short rather than written past
// the buffer. 2.25 and the like come out with a single decimal.
std::string Fixed1(float metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", metres);
  return text;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A file rather than a scene of the build list.
bool IsScenePath(std::string_view map) {
  // A slash anywhere is enough, so "maps/yard" is a path even without an ending. The size test
  // keeps the bare text ".json" from counting: "yard.json" is a path, ".json" and "Menu" are
  // looked up as scene names.
  return map.find('/') != std::string_view::npos ||
         (map.size() > 5 && map.substr(map.size() - 5) == ".json");
}

// The plain value of `field` on the first component of type `type` (or derived) in
// `data`; none when absent.
const Value* TemplateField(const SceneData& data, const TypeInfo& type, std::string_view field,
                           int* objectIndex = nullptr) {
  // The first matching component decides: when it lacks the field the search ends there and does
  // not try later ones.
  for (size_t i = 0; i < data.objects.size(); ++i)
    for (const ComponentData& c : data.objects[i].components) {
      if (!c.type->IsA(type)) continue;
      // Set as soon as the component is found, before its fields are read. ReadPlayer depends on
      // this to find the object holding InteractMain even when the template leaves RaycastDistance
      // out.
      if (objectIndex) *objectIndex = static_cast<int>(i);
      for (const auto& [info, value] : c.fields)
        if (info->name == field && value.kind == SceneValue::Kind::Plain) return &value.plain;
      return nullptr;
    }
  return nullptr;
}

}  // namespace

// Problems of the scene as a whole have an empty object path and are printed without a prefix.
std::string MapChecker::Line(const Problem& problem) {
  return problem.object.empty() ? problem.what : problem.object + ": " + problem.what;
}

// No value means the check could not be made and `error` says why; an empty list means it was made
// and found nothing. The problems hold only text, so they stay valid after the World is gone.
std::optional<std::vector<MapChecker::Problem>> MapChecker::Check(std::string_view map,
                                                                  std::string& error) {
  World world({"mapcheck", "", ""});
  GameRunner runner(world, false);
  // Must come after the runner, whose constructor sets the log up to print on stderr. The log
  // still keeps its entries, and Load reads them to explain a scene that does not load.
  world.log().SetSink({});  // the problems are the output, not the log
  MapChecker checker(world);
  if (!checker.Load(runner, map, error)) return std::nullopt;
  // A scene that failed to load is already the one problem worth telling. Running the checks on
  // the empty World would only bury it under reports of missing things.
  if (checker.problems_.empty()) checker.Run();
  return std::move(checker.problems_);
}

MapChecker::MapChecker(World& world) : world_(world) {}

// False is kept for a wrong request: no such file, no such scene, or a scene outside the map
// catalogue. A scene that exists but is broken returns true with a problem added, which Check then
// takes as the result.
bool MapChecker::Load(GameRunner& runner, std::string_view map, std::string& error) {
  if (IsScenePath(map)) {
    const std::string path(map);
    if (!std::filesystem::is_regular_file(path)) {
      error = "no scene file " + path;
      return false;
    }
    std::string broken;
    std::optional<SceneData> data = SceneParser::ParseFile(path, path, broken);
    if (!data) {
      ReportScene("does not load: " + broken);
      return true;
    }
    World::Scope scope(&world_);
    world_.Build(*data);
    // A scene file does not go through the runner here, so its mesh is baked on the spot from the
    // colliders just built. With no geometry nothing is baked, and Run is left to report the
    // missing mesh.
    NavGeometry geometry = ColliderGeometry::Collect(world_);
    if (!geometry.empty()) NavWorld::Of(world_).Bake(geometry);
    return true;
  }
  const int index = world_.scenes().IndexOf(map);
  if (index < 0) {
    error = "no scene named " + Quoted(std::string(map)) + " in content/scenes.json";
    return false;
  }
  auto maps =
      MapData::Load(world_.scenes().ContentPath("scenes.json"), "content/scenes.json", error);
  if (!maps) return false;
  // Being in the build list is not enough: the menu is a scene too, but has no player spawns or
  // monster to check. A catalogue entry must point at this build index.
  if (std::none_of(maps->Data.begin(), maps->Data.end(),
                   [index](const Map& m) { return m.m_MapSceneID == index; })) {
    error = "scene " + Quoted(std::string(map)) + " is no map of the map catalogue";
    return false;
  }
  std::string broken;
  if (!runner.LoadScene(map, broken)) {
    // The loader logged the place of the fault.
    std::string why = broken;
    // The loop does not stop at the first match, so the last error logged wins. With no error in
    // the log, the loader's own message stands.
    for (const LogEntry& e : world_.log().entries())
      if (e.level == LogLevel::Error) why = e.text;
    ReportScene("does not load: " + why);
    return true;
  }
  world_.Step(0);  // activates it: built and woken, not started
  return true;
}

// ---- helpers

std::string MapChecker::PathOf(const Object* object) {
  // Built from the object upwards, each parent put in front: a drawer under a shelf under a room
  // gives "Room/Shelf/Drawer". A null object gives an empty path, so its problem reads as one of
  // the whole scene.
  if (!object) return {};
  std::string path = object->name();
  for (Transform* t = object->transform()->parent(); t; t = t->parent())
    path = t->object()->name() + "/" + path;
  return path;
}

std::string MapChecker::PathOf(const Component* component) {
  return component ? PathOf(component->object()) : std::string();
}

void MapChecker::ReportScene(std::string what) {
  problems_.push_back({std::string(), std::move(what)});
}

void MapChecker::Report(const Object* object, std::string what) {
  problems_.push_back({PathOf(object), std::move(what)});
}

void MapChecker::Report(const Component* component, std::string what) {
  Report(component ? component->object() : nullptr, std::move(what));
}

template <class T>
std::vector<T*> MapChecker::All() const {
  return world_.FindObjectsOfType<T>(true);
}

std::optional<Vec3> MapChecker::OnMesh(Vec3 point, float within) const {
  if (!mesh_) return std::nullopt;
  return mesh_->SamplePosition(point, within);
}

// Needs a mesh; the only caller has just found `from` on it. The result goes into `reachable_`,
// which every later reachability test reads and nothing clears.
void MapChecker::Flood(Vec3 from) {
  // Every polygon a walk from `from` gets to: the mesh's links, breadth first.
  const dtNavMeshQuery* query = mesh_->query();
  const dtNavMesh* nav = query->getAttachedNavMesh();
  const Vec3 extents = mesh_->searchExtents();
  dtPolyRef start = 0;
  Vec3 nearest;
  query->findNearestPoly(&from.x, &extents.x, mesh_->filter(), &start, &nearest.x);
  // No polygon near the start leaves `reachable_` empty, and ReachableSpot then finds nothing for
  // any point.
  if (!start) return;
  std::vector<dtPolyRef> todo{start};
  reachable_.insert(start);
  while (!todo.empty()) {
    // The newest polygon is taken first. The order makes no difference, since only the set of
    // polygons reached is kept.
    dtPolyRef ref = todo.back();
    todo.pop_back();
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(nav->getTileAndPolyByRef(ref, &tile, &poly))) continue;
    for (unsigned link = poly->firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
      dtPolyRef next = tile->links[link].ref;
      // A polygon is marked when it is queued, not when it is visited, so it enters the list once
      // at most and the walk ends although neighbours link back to each other.
      if (next && reachable_.insert(next).second) todo.push_back(next);
    }
  }
}

// Gives the nearest point on a polygon the flood reached, at most `within` metres away. Without a
// mesh or a flood there is none, so callers that want to stay silent in that case test `mesh_` or
// `origin_` first.
std::optional<Vec3> MapChecker::ReachableSpot(Vec3 point, float within) const {
  if (!mesh_ || reachable_.empty()) return std::nullopt;
  const dtNavMeshQuery* query = mesh_->query();
  constexpr int kBatch = 2048;
  std::vector<dtPolyRef> polys(kBatch);
  int count = 0;
  const Vec3 extents(within);
  // The query takes a box with half sides of `within`, which is wider than the sphere meant. With
  // 2 m, a point 1.5 m off along both x and z lies in the box but is 2.12 m away; the distance
  // test below drops it. No more than kBatch polygons are looked at.
  query->queryPolygons(&point.x, &extents.x, mesh_->filter(), polys.data(), &count, kBatch);
  float best = within;
  std::optional<Vec3> found;
  for (int i = 0; i < count; ++i) {
    if (!reachable_.count(polys[static_cast<size_t>(i)])) continue;
    Vec3 closest;
    if (dtStatusFailed(query->closestPointOnPoly(polys[static_cast<size_t>(i)], &point.x,
                                                 &closest.x, nullptr)))
      continue;
    // `best` starts at `within`, so this one comparison both enforces the limit and keeps the
    // nearest. A spot at exactly the limit still counts.
    if (float d = glm::distance(point, closest); d <= best) {
      best = d;
      found = closest;
    }
  }
  return found;
}

bool MapChecker::Reachable(Vec3 point, float within) const {
  return ReachableSpot(point, within).has_value();
}

bool MapChecker::Usable(Vec3 target) const {
  // The aim ray starts at the eye: the best place to stand is the reachable spot
  // nearest the point an eye height below the target.
  return Reachable(target - kUp * eyeHeight_, reach_);
}

// Climbs from each component's type through its bases, so events declared in a base class are
// found as well. The wires point into the components' own events and hold only while those
// components exist and their calls stay unchanged.
std::vector<MapChecker::Wire> MapChecker::Wires() const {
  std::vector<Wire> wires;
  for (Component* c : All<Component>())
    for (const TypeInfo* t = &c->Type(); t; t = t->base())
      for (const FieldInfo& f : t->fields()) {
        if (f.type.kind != FieldType::Kind::Event || !f.event) continue;
        const SceneEvent* event = f.event(*c);
        if (!event) continue;
        for (const PersistentCall& call : event->persistentCalls()) wires.push_back({c, &call});
      }
  return wires;
}

// Matches the object the call is aimed at, then the component type and the operation's name. A
// call recorded on a derived type also counts. The pointers returned lead into `wires_`, which
// must not change while they are used.
std::vector<const MapChecker::Wire*> MapChecker::Callers(const Object* target,
                                                         const TypeInfo& component,
                                                         std::string_view operation) const {
  std::vector<const Wire*> found;
  for (const Wire& w : wires_)
    if (w.call->target.get() == target && w.call->component && w.call->component->IsA(component) &&
        w.call->operation && w.call->operation->name == operation)
      found.push_back(&w);
  return found;
}

// ---- the checks

void MapChecker::Run() {
  World::Scope scope(&world_);
  // May be null. The checks then go on with what needs no walking, and the reachability tests fall
  // silent instead of failing one by one.
  mesh_ = NavWorld::Of(world_).mesh();
  wires_ = Wires();
  ReadPlayer();
  CheckViewIds();
  if (!mesh_) ReportScene("has no navigation mesh: nothing walks anywhere");
  CheckPlayerSpawns();
  CheckMonster();
  CheckChasers();
  CheckHidingPlaces();
  CheckItems();
  CheckUses();
  CheckBike();
  CheckMainDoor();
}

// Reads the player from the template's data, without spawning one. Any value the template does not
// give leaves the member as it was, so the later checks still have something to work with.
void MapChecker::ReadPlayer() {
  if (!world_.scenes().Template(session::templates::Enemy))
    ReportScene("the template " + std::string(session::templates::Enemy) + " does not load");
  const SceneData* player = world_.scenes().Template(session::templates::Player);
  if (!player) {
    ReportScene("the template " + std::string(session::templates::Player) + " does not load");
    return;
  }
  int holder = -1;
  if (const Value* v =
          TemplateField(*player, InteractMain::StaticType(), "RaycastDistance", &holder))
    v->toFloat(reach_);
  if (const Value* v = TemplateField(*player, InteractMain::StaticType(), "Mask"))
    if (const int32_t* mask = v->asInt()) aimMask_ = *mask;
  // The aim ray starts at the camera: its height above the feet.
  float feet = 1;
  // The player's origin is taken to be the middle of the controller, so half the height lies below
  // it: a height of 1.8 gives 0.9. Without a height the feet are 1 below.
  if (const Value* h = TemplateField(*player, CharacterController::StaticType(), "height")) {
    float height = 2;
    if (h->toFloat(height)) feet = height / 2;
  }
  if (holder < 0) return;
  for (const ComponentData& c : player->objects[static_cast<size_t>(holder)].components)
    for (const auto& [info, value] : c.fields)
      if (info->name == "Cam" && value.object >= 0) {
        float y = 0;
        // Adds up the heights from the camera to the template's root, leaving rotation and scale
        // aside. A camera 0.7 above a root at 0, with 0.9 down to the feet, gives an eye height of
        // 1.6.
        for (int o = value.object; o >= 0; o = player->objects[static_cast<size_t>(o)].parent)
          y += player->objects[static_cast<size_t>(o)].position.y;
        eyeHeight_ = feet + y;
      }
}

void MapChecker::CheckViewIds() {
  std::map<int32_t, const net::NetView*> seen;
  for (const net::NetView* view : All<net::NetView>()) {
    const int32_t id = view->viewId;
    // An id out of range is reported for that alone and kept out of `seen`; several views left at
    // 0 would otherwise also be reported as duplicates of each other.
    if (id <= 0 || id >= net::kFirstRoomObjectViewId) {
      Report(view, "view id " + std::to_string(id) + " is outside 1.." +
                       std::to_string(net::kFirstRoomObjectViewId - 1) +
                       ": its remote calls reach nobody");
      continue;
    }
    // emplace keeps the first view of an id, so a third view with the same id is also reported
    // against the first.
    auto [it, fresh] = seen.emplace(id, view);
    if (!fresh)
      Report(view, "view id " + std::to_string(id) + " is also " + PathOf(it->second) + "'s");
  }
}

void MapChecker::CheckPlayerSpawns() {
  PlayerManager* director = world_.FindObjectOfType<PlayerManager>(true);
  if (!director) {
    ReportScene("has no PlayerManager: no day starts and nobody is spawned");
    return;
  }
  // Kept for CheckMonster, which walks the same days. On the early return above, neither this nor
  // the origin is set here.
  maxDay_ = director->maxDay;
  if (!director->PV) Report(director, "has no NetView (PV): the days' calls go nowhere");
  struct Spawn {
    Transform* point;
    std::string what;
  };
  std::vector<Spawn> spawns;
  for (int32_t day = 1; day <= director->maxDay; ++day) {
    const std::string dayName = "day " + std::to_string(day);
    // Days count from 1, list entries from 0: day 3 uses entry 2.
    const size_t entry = static_cast<size_t>(day - 1);
    DayTransforms* points = entry < director->playerSpawnPoints.size()
                                ? director->playerSpawnPoints[entry].get()
                                : nullptr;
    if (!points) {
      Report(director, "playerSpawnPoints has no entry for " + dayName);
      continue;
    }
    if (points->spawnPoints.size() < static_cast<size_t>(kMaxPlayers))
      Report(points, dayName + " has " + std::to_string(points->spawnPoints.size()) +
                         " spawn points; a room holds up to " + std::to_string(kMaxPlayers) +
                         " players");
    // Too few points are reported above and those present are still checked; points past
    // kMaxPlayers are ignored.
    for (size_t i = 0; i < points->spawnPoints.size() && i < static_cast<size_t>(kMaxPlayers);
         ++i) {
      Transform* point = points->spawnPoints[i].get();
      const std::string what = "the spawn point of " + dayName + ", player " + std::to_string(i);
      if (!point) {
        Report(points, what + " is missing");
        continue;
      }
      std::optional<Vec3> spot = OnMesh(point->position(), kOnMesh);
      if (!spot) {
        // Without a mesh no point can be on it, and Run has already said so once.
        if (mesh_) Report(point, what + ", is not on the navigation mesh");
        continue;
      }
      // The first spawn point found on the mesh becomes the origin, and the flood runs only this
      // once. "Reachable from the player spawns" means from this spot in every later check; with
      // no such spot those checks skip reachability.
      if (!origin_) {
        origin_ = *spot;
        Flood(*spot);
      }
      spawns.push_back({point, what});
    }
  }
  // A spawn on the mesh may still stand on an island of it. Every spawn that made it onto the mesh
  // is compared with the origin's flood, the days after the first included.
  for (const Spawn& s : spawns)
    if (!Reachable(s.point->position(), kOnMesh))
      Report(s.point, s.what + ", cannot be reached from the first player spawn");
}

void MapChecker::CheckMonster() {
  EnemyManager* spawner = world_.FindObjectOfType<EnemyManager>(true);
  if (!spawner) {
    ReportScene("has no EnemyManager: no monster comes in modes 1 to 3");
    return;
  }
  if (!spawner->PV) Report(spawner, "has no NetView (PV): the monster is never announced");
  for (int32_t day = 1; day <= maxDay_; ++day) {
    const size_t entry = static_cast<size_t>(day - 1);
    Transform* point =
        entry < spawner->daySpawnPoints.size() ? spawner->daySpawnPoints[entry].get() : nullptr;
    if (!point) {
      Report(spawner, "daySpawnPoints has no point for day " + std::to_string(day));
    } else if (origin_ && !Reachable(point->position(), kOnMesh)) {
      Report(point, "the monster's spawn point of day " + std::to_string(day) +
                        " cannot be reached from the player spawns");
    }
  }
  // The monster keeps its last PastPointCount points out of its next choice: with no
  // more points than that it has nowhere left to go.
  int32_t past = 0;
  // A template without the field counts as skipping no points. With a PastPointCount of 3, three
  // patrol points are reported and four pass.
  if (const SceneData* enemy = world_.scenes().Template(session::templates::Enemy))
    if (const Value* v = TemplateField(*enemy, StupidAI::StaticType(), "PastPointCount"))
      if (const int32_t* n = v->asInt()) past = *n;
  // Empty entries do not count as points here; the loop below names each of them by its index.
  const auto points = std::count_if(spawner->patrolPoints.begin(), spawner->patrolPoints.end(),
                                    [](const Ref<Transform>& p) { return bool(p); });
  if (points == 0)
    Report(spawner, "has no patrol points");
  else if (points <= past)
    Report(spawner, "has " + std::to_string(points) +
                        " patrol points; the monster skips its last " + std::to_string(past) +
                        ", so it needs more than that");
  for (size_t i = 0; i < spawner->patrolPoints.size(); ++i) {
    Transform* point = spawner->patrolPoints[i].get();
    if (!point)
      Report(spawner, "patrolPoints entry " + std::to_string(i) + " is missing");
    else if (origin_ && !Reachable(point->position(), kOnMesh))
      Report(point, "patrol point cannot be reached from the player spawns");
  }
}

void MapChecker::CheckChasers() {
  for (const EnemyAI* chaser : All<EnemyAI>()) {
    if (chaser->Targets.empty()) Report(chaser, "the chaser has no waypoints (Targets)");
    for (size_t i = 0; i < chaser->Targets.size(); ++i) {
      const Transform* point = chaser->Targets[i].get();
      // A missing waypoint has no object to name, so the chaser is blamed with the index; an
      // unreachable one is reported under its own path.
      if (!point)
        Report(chaser, "Targets entry " + std::to_string(i) + " is missing");
      else if (origin_ && !Reachable(point->position(), kOnMesh))
        Report(point, "the chaser's waypoint cannot be reached from the player spawns");
    }
  }
}

void MapChecker::CheckHidingPlaces() {
  const PlayerManager* director = world_.FindObjectOfType<PlayerManager>(true);
  for (const Hideable* place : All<Hideable>()) {
    // Compares the very objects, not their names. Without a PlayerManager the test is skipped, as
    // CheckPlayerSpawns has already reported that.
    if (director && std::none_of(director->hide.begin(), director->hide.end(),
                                 [place](const Ref<Hideable>& h) { return h.get() == place; }))
      Report(place, "the hiding place is not in PlayerManager.hide: a new day never frees it");
    if (!place->hidePosition) Report(place, "hiding place has no hidePosition");
    // The exit is measured by the monster's kill distance for hiding places, not by kOnMesh: it
    // may lie off the mesh as long as reachable ground is that close.
    const Transform* exit = place->outPosition.get();
    if (!exit) {
      Report(place, "hiding place has no exit point (outPosition)");
    } else if (origin_ && !Reachable(exit->position(), StupidAI::kHideKillDistance)) {
      Report(place, "the exit point " + PathOf(exit->object()) + " is not within " +
                        Fixed1(StupidAI::kHideKillDistance) +
                        " m of a spot reachable from the player spawns");
    }
  }
}

void MapChecker::CheckItems() {
  // Items lying in the scene count as placed.
  for (const TakeableBase* item : All<TakeableBase>()) available_.insert(item->_ItemName);
  for (const ItemSpawner* spawner : All<ItemSpawner>()) CheckSpawner(*spawner);
}

void MapChecker::CheckSpawner(const ItemSpawner& spawner) {
  std::map<int32_t, int> capacity;  // free points per id
  std::map<int32_t, std::vector<const Transform*>> places;
  for (size_t i = 0; i < spawner.Points.size(); ++i) {
    const SpawnPoint* point = spawner.Points[i].get();
    if (!point) {
      Report(&spawner, "Points entry " + std::to_string(i) + " is missing");
      continue;
    }
    if (!point->m_tranform) {
      Report(point, "spawn point " + std::to_string(point->id) + " has no place (m_tranform)");
      continue;
    }
    // Several points may share an id, and each one holds one item: two points with id 4 give it a
    // capacity of 2. Points without a place were skipped above and add nothing.
    ++capacity[point->id];
    places[point->id].push_back(point->m_tranform.get());
  }
  std::vector<std::vector<int32_t>> choices;  // per placed item, its ids that have a point
  std::vector<const Item*> placed;
  for (size_t i = 0; i < spawner.Items.size(); ++i) {
    const Item* item = spawner.Items[i].get();
    if (!item) {
      Report(&spawner, "Items entry " + std::to_string(i) + " is missing");
      continue;
    }
    const std::string name = Quoted(item->itemName);
    const SceneData* data =
        world_.scenes().Template(std::string(session::templates::ItemsFolder) + item->itemName);
    const Value* itemName =
        data ? TemplateField(*data, TakeableBase::StaticType(), "_ItemName") : nullptr;
    // The item's own name only finds the template. What a lock or a bike asks for is the name
    // inside the template, so that one goes into `available_`.
    const std::string* taken = itemName ? itemName->asString() : nullptr;  // what the hand holds
    if (!data)
      Report(item, "item " + name + " has no loadable template " +
                       std::string(session::templates::ItemsFolder) + item->itemName);
    else if (!taken || taken->empty())
      Report(item, "item " + name + "'s template names no item (_ItemName)");
    if (data && !data->objects.empty()) CheckTakeable(*item, data->objects.front());
    // The ids that really have a point, each once: a list of 4, 4, 7 gives 4 and 7. A repeated id
    // would only make LeftOut try the same draw twice.
    std::vector<int32_t> ids;
    for (int32_t id : item->id) {
      if (!capacity.count(id))
        Report(item, "item " + name + " may use spawn point id " + std::to_string(id) +
                         ", which no spawn point has");
      else if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    }
    if (item->id.empty()) Report(item, "item " + name + " lists no spawn point ids");
    if (ids.empty()) continue;  // never placed
    if (data && taken && !taken->empty()) {
      available_.insert(*taken);
      for (int32_t id : ids)
        for (const Transform* t : places[id]) itemPlaces_[*taken].push_back(t);
    }
    // `choices` and `placed` grow together, so the index LeftOut returns also finds the item.
    // Items without a usable id are in neither, as they take no point from others.
    choices.push_back(std::move(ids));
    placed.push_back(item);
  }
  int left = LeftOut(choices, capacity);
  if (left >= 0)
    Report(placed[static_cast<size_t>(left)],
           "item " + Quoted(placed[static_cast<size_t>(left)]->itemName) +
               " can be left out: the items placed before it may take all of its spawn points");
}

void MapChecker::CheckTakeable(const Item& item, const ObjectData& root) {
  // Taking goes through the aim ray too, onto the item's root object.
  const std::string what = "item " + Quoted(item.itemName) + " cannot be aimed at: ";
  const bool collider =
      std::any_of(root.components.begin(), root.components.end(),
                  [](const ComponentData& c) { return c.type->IsA(Collider::StaticType()); });
  // Only the first obstacle is reported. The layer's range is tested before the shift, because
  // shifting a 32-bit mask by a negative count or by 32 and more is undefined. A mask of 8 lets
  // layer 3 through and no other.
  if (root.tag != kInteractTag)
    Report(&item, what + "its template is tagged " + Quoted(root.tag) + ", not " +
                      Quoted(std::string(kInteractTag)));
  else if (!collider)
    Report(&item, what + "its template has no collider");
  else if (root.layer < 0 || root.layer > 31 || !((aimMask_ >> root.layer) & 1))
    Report(&item, what + "its template's layer " + std::to_string(root.layer) +
                      " is not among the aim ray's layers");
}

// Returns the index of an item that some draw leaves without a point, or -1. With one point each
// for ids 1 and 2, an item allowed 1 or 2 followed by one allowed only 1 gives index 1: the first
// may take point 1. If both may use either id, the result is -1. `capacity` is a copy because the
// search changes it.
int MapChecker::LeftOut(const std::vector<std::vector<int32_t>>& choices,
                        std::map<int32_t, int> capacity) {
  // The spawner draws each item's point at random, earlier items first: look for a
  // draw that leaves an item with no free point. Maps hold a few items, so a search
  // with a memo; past 200000 states it gives up and counts the draws as sound.
  std::set<std::pair<size_t, std::map<int32_t, int>>> seen;
  int found = -1;
  std::function<void(size_t)> place = [&](size_t i) {
    if (i == choices.size() || found >= 0) return;
    // What can still happen depends only on the next item and the points left, not on who took
    // which, so a state met before needs no second look.
    if (!seen.emplace(i, capacity).second || seen.size() > 200000) return;
    bool any = false;
    for (int32_t id : choices[i]) {
      if (capacity[id] == 0) continue;
      any = true;
      --capacity[id];
      place(i + 1);
      // Gives the point back, so that the next id is tried from the same state as this one.
      ++capacity[id];
      if (found >= 0) return;
    }
    // No id of this item had a free point left in this draw. Setting `found` also ends all the
    // outer calls.
    if (!any) found = static_cast<int>(i);
  };
  place(0);
  return found;
}

// Depends on CheckItems having run: before it `available_` is empty and every item would seem to
// be missing.
void MapChecker::NeedItem(const Component* user, const std::string& item, std::string_view use) {
  if (item.empty()) {
    Report(user, std::string(use) + " needs an item but names none (_Classname)");
    return;
  }
  if (!available_.count(item)) {
    Report(user,
           std::string(use) + " needs the item " + Quoted(item) + ", which no ItemSpawner places");
    return;
  }
  if (!mesh_ || !origin_) return;
  auto it = itemPlaces_.find(item);
  // An item wanted by several objects has its places checked once, so an unreachable place is not
  // reported again for each user.
  if (it == itemPlaces_.end() || !placesChecked_.insert(item).second) return;
  // Every place is tested, not just one, since the spawner may draw any of them.
  for (const Transform* place : it->second)
    if (!Usable(place->position()))
      Report(place->object(), "the item " + Quoted(item) + " may be placed here, out of reach");
}

void MapChecker::CheckUses() {
  for (const InteractBase* use : All<InteractBase>()) {
    // The aim ray picks a usable object by its own collider, tag and layer.
    const Object* self = use->object();
    if (self->tag() != kInteractTag)
      Report(use, "cannot be aimed at: it is tagged " + Quoted(self->tag()) + ", not " +
                      Quoted(std::string(kInteractTag)));
    else if (!self->GetComponent<Collider>())
      Report(use, "cannot be aimed at: it has no collider");
    else if (self->layer() < 0 || self->layer() > 31 || !((aimMask_ >> self->layer()) & 1))
      Report(use, "cannot be aimed at: its layer " + std::to_string(self->layer()) +
                      " is not among the aim ray's layers");
    // Comes after the aim tests, so the bike's tag, collider and layer are still checked here and
    // only its item is left to CheckBike.
    if (dynamic_cast<const Bike*>(use)) continue;  // the bike's key: with the bike
    // Once woken a usable object says itself how it is used; before, its settings.
    const auto* contract = dynamic_cast<const IInteractable*>(use);
    const bool woken = use->object()->activeInHierarchy() && contract;
    const bool hand = woken ? contract->UseHand() : use->_UseHand;
    const std::string item = woken ? contract->ClassName() : use->_Classname;
    if (!hand && !item.empty()) NeedItem(use, item, "its use");
  }
}

void MapChecker::CheckBike() {
  std::vector<Bike*> bikes = All<Bike>();
  if (bikes.empty()) {
    ReportScene("has no Bike: the bike escape cannot be won");
    return;
  }
  for (const Bike* bike : bikes) {
    const Object* self = bike->object();
    struct Needed {
      bool present;
      const char* field;
    } needed[] = {{bool(bike->sitPos), "sitPos"},
                  {bool(bike->outPos), "outPos"},
                  {bool(bike->PV), "PV"},
                  {bool(bike->_fuel), "_fuel"},
                  {bool(bike->animator), "animator"},
                  {bool(bike->driveButton), "driveButton"},
                  {bool(bike->gasButton), "gasButton"}};
    // One report for each empty field, after which the checks go on; those below that follow one
    // of these references skip it when it is empty.
    for (const Needed& n : needed)
      if (!n.present) Report(bike, std::string("the bike has no ") + n.field);
    NeedItem(bike, bike->_Classname, "the bike");
    if (mesh_ && origin_ && !Usable(self->transform()->position()))
      Report(bike, "the bike cannot be reached to get on");
    if (const Transform* out = bike->outPos.get();
        out && mesh_ && origin_ && !Reachable(out->position(), kOnMesh))
      Report(out->object(), "the bike's get-off point cannot be reached from the player spawns");
    for (size_t i = 0; i < bike->bikeParts.size(); ++i) {
      const Interactable* part = bike->bikeParts[i].get();
      if (!part) {
        Report(bike, "bikeParts entry " + std::to_string(i) + " is missing");
        continue;
      }
      // Looks for a call aimed at the part's own object, from whatever event it comes.
      if (Callers(part->object(), Interactable::StaticType(), "CantInteract").empty())
        Report(part, "the bike part stays usable once mended: the bike never counts as repaired");
      if (mesh_ && origin_ && !Usable(part->transform()->position()))
        Report(part, "the bike part cannot be reached to mend it");
    }
    if (Callers(self, Bike::StaticType(), "FinishGame").empty())
      Report(bike, "nothing calls Bike.FinishGame: riding off wins nothing");
    // A missing button was reported in the table above, so the call behind it is looked for only
    // when the button exists.
    if (const Object* drive = bike->driveButton.get())
      if (Callers(self, Bike::StaticType(), "StartEngine").empty())
        Report(drive, "nothing calls Bike.StartEngine: the bike never starts");
    if (const Object* gas = bike->gasButton.get())
      if (Callers(self, Bike::StaticType(), "StartGas").empty())
        Report(gas, "nothing calls Bike.StartGas: the bike never rides off");
    if (const Fuel* tank = bike->_fuel.get()) CheckFuel(*bike, *tank);
  }
}

void MapChecker::CheckFuel(const Bike& bike, const Fuel& tank) {
  // Either value at zero or below means the tank cannot be filled, so the search for a drum would
  // tell nothing more.
  if (tank.maxFuel <= 0 || tank.fuelingSpeed <= 0) {
    Report(&tank, "the bike's tank never fills (maxFuel " + Fixed1(tank.maxFuel) +
                      ", fuelingSpeed " + Fixed1(tank.fuelingSpeed) + ")");
    return;
  }
  bool poured = false;
  for (const FuelTank* drum : All<FuelTank>()) {
    if (drum->currentFuel.get() != &tank) continue;
    // Pouring starts with SetCurrentFuel(true); a call of false only stops it.
    auto calls = Callers(drum->object(), FuelTank::StaticType(), "SetCurrentFuel");
    // The call must carry an argument that is a bool and true. A call without an argument, or with
    // one of another type, does not count as pouring.
    if (std::none_of(calls.begin(), calls.end(), [](const Wire* w) {
          const bool* on = w->call->argument ? w->call->argument->asBool() : nullptr;
          return on && *on;
        }))
      continue;
    // Set before the reach test, so a drum that is wired up but out of reach gets that one report
    // and not also the one that nothing fills the tank.
    poured = true;
    if (mesh_ && origin_ && !Usable(drum->transform()->position()))
      Report(drum, "the fuel cannot be reached to fill the bike");
  }
  if (!poured)
    Report(&bike, "nothing fills the bike's tank: no FuelTank pours into " + PathOf(tank.object()) +
                      " when it is used");
}

void MapChecker::CheckMainDoor() {
  std::vector<MainDoor*> doors = All<MainDoor>();
  if (doors.empty()) {
    ReportScene("has no MainDoor: the main door escape cannot be won");
    return;
  }
  for (const MainDoor* door : doors) {
    struct Step {
      const char* operation;
      int32_t needed;
      const char* what;
    } steps[] = {{"CutChain", door->chainCount, "chains to cut"},
                 {"CutWood", door->woodCount, "planks to cut"},
                 {"SetGenerator", 1, "generator to start"},
                 {"OpenDoor", 1, "door to open"}};
    for (const Step& step : steps) {
      // Counts objects, not calls: one object with two calls to CutChain cuts one chain. With a
      // chainCount of 3 and two such objects, the door is reported as having 3 chains but 2
      // objects calling.
      std::set<const Object*> users;
      for (const Wire* w : Callers(door->object(), MainDoor::StaticType(), step.operation)) {
        if (!users.insert(w->holder->object()).second) continue;
        // Only holders that a player uses by aiming are tested for reach; a call may also come
        // from another kind of component. An object out of reach is reported but still counted
        // below.
        if (mesh_ && origin_ && dynamic_cast<const InteractBase*>(w->holder) &&
            !Usable(w->holder->transform()->position()))
          Report(w->holder, std::string("calls MainDoor.") + step.operation +
                                " but cannot be reached to use it");
      }
      // The cast keeps the comparison signed. A count of 0 or less then needs no caller, whereas a
      // negative one compared as unsigned would turn into a huge number.
      if (static_cast<int32_t>(users.size()) < step.needed)
        Report(door, "the main door has " + std::to_string(step.needed) + " " + step.what +
                         " but " + std::to_string(users.size()) +
                         (users.size() == 1 ? " object calls" : " objects call") + " MainDoor." +
                         step.operation);
    }
  }
}

}  // namespace hollow
