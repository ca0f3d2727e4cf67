/*
 * Owns objects, components and systems and drives them frame by frame. Objects and components sit
 * in numbered slots with a generation count, which is how handles notice that their target is
 * gone. Step runs starts, fixed steps, updates, routines, delayed calls and late updates in that
 * order; Destroy merely queues, and EndOfFrame does the actual teardown. User callbacks can add or
 * remove things at nearly any point, so loops here go by index, work on copies or leave empty
 * entries to be cleared later. Entry points set the thread's current World through Scope.
 */
#include "platform/engine/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/engine/DataDir.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/SceneManager.h"

namespace hollow {
namespace {
// One pointer per thread, so Worlds stepped on different threads do not see each other. Scope
// saves and restores it, which lets scopes nest.
thread_local World* currentWorld = nullptr;
}  // namespace

// ---- handles

namespace detail {
// A slot is reused after its object goes, so the index alone is not enough. A handle taken at
// generation 3 stops resolving once ReleaseObject raises the slot to 4, even when a new object
// already sits there.
Object* ResolveObject(const World* world, uint32_t index, uint32_t generation) {
  if (index >= world->objectSlots_.size()) return nullptr;
  const auto& slot = world->objectSlots_[index];
  return slot.generation == generation ? slot.object.get() : nullptr;
}

Component* ResolveComponent(const World* world, uint32_t index, uint32_t generation) {
  if (index >= world->componentSlots_.size()) return nullptr;
  const auto& slot = world->componentSlots_[index];
  return slot.generation == generation ? slot.component : nullptr;
}

World* CurrentWorldOrDie() {
  if (!currentWorld)
    Misuse(
        "a per-World instance was used outside any World; step the World or enter it with "
        "World::Scope");
  return currentWorld;
}

// Does not return: callers such as CurrentWorldOrDie count on the abort and have no path for
// carrying on.
void Misuse(const std::string& message) {
  std::fprintf(stderr, "hollow: %s\n", message.c_str());
  std::abort();
}
}  // namespace detail

namespace Debug {
static void Write(LogLevel level, std::string text) {
  // Without a current World there is no log to write to, so the text goes to stderr instead.
  if (currentWorld) {
    currentWorld->log().Write(level, std::move(text));
  } else {
    std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
  }
}
void Log(std::string text) {
  Write(LogLevel::Info, std::move(text));
}
void LogWarning(std::string text) {
  Write(LogLevel::Warning, std::move(text));
}
void LogError(std::string text) {
  Write(LogLevel::Error, std::move(text));
}
}  // namespace Debug

// ---- life of the World

static Prefs OpenPrefs(const std::string& where, Log& log) {
  // An empty setting keeps preferences in memory, and the word "default" is reserved for the
  // standard place; other text is passed on as the location to open.
  if (where.empty()) return Prefs::InMemory(log);
  if (where == "default") return Prefs::OpenDefault(log);
  return Prefs::Open(where, log);
}

World::World(WorldOptions options)
    : options_(std::move(options)), prefs_(OpenPrefs(options_.prefs, log_)) {
  contentDir_ = options_.contentDir;
  if (contentDir_.empty()) {
    std::string error;
    contentDir_ = ContentDir(error).string();
    if (contentDir_.empty()) log_.Error("World: " + error);
  }
  // The World has to be current before the SceneManager is built, so that code run by its
  // constructor can already find it.
  Scope scope(this);
  scenes_ = std::make_unique<SceneManager>(*this);
}

World::~World() {
  Scope scope(this);
  tearingDown_ = true;
  // DestroyNow changes roots_ as it goes, hence the copy. Objects go before routines and systems,
  // so OnDestroy and OnBehaviourDisabled can still reach the systems.
  std::vector<Transform*> roots = roots_;
  for (Transform* r : roots) DestroyNow(r->object());
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  // In the order they were added; one that goes is no longer found, and one added
  // meanwhile goes too.
  auto added = [](const SystemSlot& s) { return s.place & 0xffffffff; };
  // systems_ is sorted by phase first, so the order of adding has to be read from the low 32 bits
  // of `place`: phase 2 with counter 5 is 0x200000005, and the mask gives 5. The search starts
  // over each turn because a destructor may add a system and move the vector.
  for (;;) {
    SystemSlot* first = nullptr;
    for (auto& slot : systems_)
      if (slot.system && (!first || added(slot) < added(*first))) first = &slot;
    if (!first) break;
    systemIndex_.erase(first->type);
    // Emptying the slot before the destructor runs makes ForEachSystem pass over a system that is
    // halfway gone.
    std::unique_ptr<WorldSystem> going = std::move(first->system);
    going.reset();
  }
  systems_.clear();
}

World* World::current() {
  return currentWorld;
}

World::Scope::Scope(World* world) : previous_(currentWorld) {
  currentWorld = world;
}
World::Scope::~Scope() {
  currentWorld = previous_;
}

// ---- systems

void World::SystemAddedTwice(const std::type_info& type) const {
  // The demangled name is allocated with malloc and has to be freed; it is copied into `name`
  // first. If demangling fails, the raw type name is used.
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  detail::Misuse("World \"" + options_.name + "\" already has a " + name +
                 "; a World has one system of each type: reach it with world.system<T>() or the "
                 "system's Of(world)");
}

void World::Adopt(std::unique_ptr<WorldSystem> system, SystemPhase phase, std::type_index type) {
  WorldSystem* sys = system.get();
  // The phase fills the high half and a running counter the low half, so sorting by `place` gives
  // phase order and, within a phase, the order of adding. It also makes each place unique, which
  // ForEachSystem needs to find its position again.
  uint64_t place = static_cast<uint64_t>(phase) << 32 | systemsAdded_++;
  auto at = std::upper_bound(systems_.begin(), systems_.end(), place,
                             [](uint64_t p, const SystemSlot& s) { return p < s.place; });
  systems_.insert(at, SystemSlot{place, type, std::move(system)});
  systemIndex_[type] = sys;
  Scope scope(this);
  // A system that arrives late is told about the behaviours already enabled, so it need not treat
  // them differently from later ones. The index loop allows behaviours_ to grow during the calls.
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (Behaviour* b = behaviours_[i]; b && b->activeAndEnabled_) sys->OnBehaviourEnabled(*b);
}

void World::ForEachSystem(const std::function<void(WorldSystem&)>& call) {
  // Found again by place each turn, so that systems added meanwhile fit in.
  uint64_t next = 0;
  // `next` is one past the place just visited. A system added during a call is therefore reached
  // in this same walk if its place lies further on, but one added with an earlier phase than the
  // current system's waits for the next walk.
  for (;;) {
    auto it = std::lower_bound(systems_.begin(), systems_.end(), next,
                               [](const SystemSlot& s, uint64_t p) { return s.place < p; });
    if (it == systems_.end()) return;
    next = it->place + 1;
    if (WorldSystem* sys = it->system.get()) call(*sys);
  }
}

// ---- objects

Object* World::NewObject(std::string name, Transform* parent) {
  // Builds the object with its Transform but does not wake it; callers finish with RefreshActive.
  // Build depends on this gap to set fields before anything runs.
  uint32_t index;
  if (!freeObjectSlots_.empty()) {
    index = freeObjectSlots_.back();
    freeObjectSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(objectSlots_.size());
    objectSlots_.emplace_back();
  }
  auto& slot = objectSlots_[index];
  slot.object.reset(new Object(this, std::move(name)));
  Object* o = slot.object.get();
  o->slot_ = index;
  o->generation_ = slot.generation;
  ++liveObjects_;
  auto t = std::make_unique<Transform>();
  o->transform_ = t.get();
  // The Transform goes in first and so is always at index 0 of a new object's components.
  o->components_.push_back(std::move(t));
  Register(o->transform_, o);
  if (parent) {
    o->transform_->parent_ = parent;
    parent->children_.push_back(o->transform_);
  } else {
    SetRoot(o->transform_, true);
  }
  o->transform_->Changed();
  return o;
}

Object* World::CreateObject(std::string name, Transform* parent) {
  Scope scope(this);
  Object* o = NewObject(std::move(name), parent);
  o->RefreshActive();
  return o;
}

void World::Register(Component* component, Object* owner) {
  // Hands the component its slot and generation, from which handles are made. It must be fully
  // constructed by now, since both the cast and Type() need its final class.
  uint32_t index;
  if (!freeComponentSlots_.empty()) {
    index = freeComponentSlots_.back();
    freeComponentSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(componentSlots_.size());
    componentSlots_.emplace_back();
  }
  auto& slot = componentSlots_[index];
  slot.component = component;
  component->object_ = owner;
  component->slot_ = index;
  component->generation_ = slot.generation;
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    // behaviours_ and frameCalls_ run in parallel, and behaviourIndex_ says where a behaviour sits
    // in both. A change to one has to be made in all three.
    behaviourIndex_[b] = behaviours_.size();
    behaviours_.push_back(b);
    frameCalls_.push_back(b->Type().frameCalls());
  }
}

void World::Unregister(Component* component) {
  auto& slot = componentSlots_[component->slot_];
  slot.component = nullptr;
  // Raising the generation makes outstanding handles to this component resolve to nullptr from
  // here on.
  ++slot.generation;
  freeComponentSlots_.push_back(component->slot_);
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    auto it = behaviourIndex_.find(b);
    if (it != behaviourIndex_.end()) {
      // The entry is blanked, not erased, because Step may be walking the list by index right now
      // and erasing would shift its neighbours. EndOfFrame closes the gaps, using goneBehaviours_
      // to know whether there are some.
      behaviours_[it->second] = nullptr;
      frameCalls_[it->second] = 0;
      behaviourIndex_.erase(it);
      ++goneBehaviours_;
    }
  }
}

void World::SetRoot(Transform* t, bool isRoot, int index) {
  // Calling this twice is harmless: a transform that is already a root stays where it is, even
  // when another index is given. An index below 0 or past the end means append.
  auto it = std::find(roots_.begin(), roots_.end(), t);
  if (isRoot) {
    if (it != roots_.end()) return;
    if (index < 0 || index > static_cast<int>(roots_.size())) {
      roots_.push_back(t);
    } else {
      roots_.insert(roots_.begin() + index, t);
    }
  } else if (it != roots_.end()) {
    roots_.erase(it);
  }
}

void World::RefreshBehaviour(Behaviour* b) {
  // `live` leaves out the behaviour's own enabled_ switch, while `want` includes it. Switching
  // enabled_ off and on thus keeps liveSince_, but deactivating the object and activating it again
  // gives a new serial.
  bool live = b->awoken_ && b->object()->activeInHierarchy_ && !b->destroying_;
  if (live && !b->live_) b->liveSince_ = ++lifeSerial_;
  b->live_ = live;
  bool want = live && b->enabled_;
  if (want == b->activeAndEnabled_) return;
  // Stored before the callbacks, so a nested call from OnEnable or OnDisable compares against the
  // new state and does not announce it twice.
  b->activeAndEnabled_ = want;
  Scope scope(this);
  if (want) {
    ForEachSystem([b](WorldSystem& s) { s.OnBehaviourEnabled(*b); });
    b->OnEnable();
    if (!b->started_ && !b->startQueued_) {
      b->startQueued_ = true;
      // The queue holds a Ref because the behaviour may be destroyed before RunStarts gets to it.
      // startQueued_ prevents a second entry when it is disabled and enabled again in between.
      startQueue_.push_back(Ref<Behaviour>(b));
    }
  } else {
    ForEachSystem([b](WorldSystem& s) { s.OnBehaviourDisabled(*b); });
    b->OnDisable();
  }
}

void World::Destroy(Object* object, float delay) {
  if (!object) return;
  // Delays count in game time: at time 10 a delay of 2.5 falls due at 12.5, and scaled or stopped
  // time shifts it accordingly. The object is not marked as destroying until then, so an immediate
  // Destroy can still come first.
  if (delay > 0) {
    delayedDestroys_.push_back({time_.time + delay, ObjectRef(object), {}});
    return;
  }
  // The flag keeps an object from being queued twice, which makes repeated calls in one frame
  // harmless.
  if (object->destroying_) return;
  object->destroying_ = true;
  pendingObjects_.push_back(ObjectRef(object));
}

void World::Destroy(Component* component, float delay) {
  if (!component) return;
  // Objects rely on having a Transform for as long as they exist, so only DestroyNow takes it
  // away, along with its object.
  if (component->Type().IsA(Transform::StaticType())) {
    log_.Error("Destroy: the Transform of " + component->name() +
               " cannot be destroyed; destroy the object");
    return;
  }
  if (delay > 0) {
    delayedDestroys_.push_back({time_.time + delay, {}, Ref<Component>(component)});
    return;
  }
  if (component->destroying_) return;
  component->destroying_ = true;
  pendingComponents_.push_back(Ref<Component>(component));
}

void World::DontDestroyOnLoad(Object* object) {
  if (!object) return;
  if (object->transform()->parent()) {
    log_.Warning("DontDestroyOnLoad: " + object->name() +
                 " is not a root object; its root is kept");
    object = object->transform()->root()->object();
  }
  object->dontDestroyOnLoad_ = true;
}

void World::DestroyComponentNow(Component* component) {
  // Setting destroying_ first makes RefreshBehaviour see the behaviour as not live, so OnDisable
  // comes before OnDestroy. OnDestroy is skipped for a behaviour that was never awoken.
  Scope scope(this);
  component->destroying_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    RefreshBehaviour(b);
    StopRoutines(b);
    CancelInvokes(b, {}, true);
    if (b->awoken_) b->OnDestroy();
  }
  Object* owner = component->object();
  // Has to precede the erase, which frees the component: Unregister still reads its slot and casts
  // it.
  Unregister(component);
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == component; });
  if (it != list.end()) list.erase(it);
}

void World::DestroyNow(Object* object) {
  Scope scope(this);
  object->destroying_ = true;
  // Children go first, and each one detaches during the loop, so a copy of the list is walked.
  std::vector<Transform*> children = object->transform_->children();
  for (Transform* c : children) DestroyNow(c->object());
  object->RefreshActive();  // disables its behaviours
  // Goes by index and reads the size each time, since OnDestroy may add components. The components
  // are freed only in ReleaseObject, so siblings can still be reached from OnDestroy.
  for (size_t i = 0; i < object->components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(object->components_[i].get());
    if (!b) continue;
    StopRoutines(b);
    CancelInvokes(b, {}, true);
    if (b->awoken_) b->OnDestroy();
  }
  object->transform_->Detach();
  ReleaseObject(object);
}

void World::ReleaseObject(Object* object) {
  // Handles are made stale before the memory goes: the components' here, the object's with the
  // generation below.
  for (auto& c : object->components_) Unregister(c.get());
  auto& slot = objectSlots_[object->slot_];
  ++slot.generation;
  freeObjectSlots_.push_back(object->slot_);
  --liveObjects_;
  // Moved to a local so that the slot is already empty and free for reuse while the object's
  // destructors run; it is freed when the function returns.
  std::unique_ptr<Object> owned = std::move(slot.object);
}

uint32_t World::DrawSeed() {
  // With seeds_ set, equal starting states give equal seeds in the same order, so a run can be
  // repeated. Otherwise the system's random source is used.
  World* w = current();
  if (!w || !w->seeds_) return std::random_device{}();
  // splitmix64: neighbouring seeds give unrelated sequences.
  uint64_t z = (*w->seeds_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

// ---- finding

static Object* FindByName(Transform* t, std::string_view name) {
  // Depth first, parent before children. An inactive object hides its whole subtree from the
  // search.
  Object* o = t->object();
  if (!o->activeInHierarchy()) return nullptr;
  if (o->name() == name) return o;
  for (Transform* c : t->children())
    if (Object* found = FindByName(c, name)) return found;
  return nullptr;
}

Object* World::Find(std::string_view nameOrPath) const {
  // A name with a slash is a path from a root object. "/Body/Head" loses its leading slash, `head`
  // becomes "Body" and "Head" is looked up below that root; "Body/Head" gives the same result. For
  // "/Body" there is no second slash and the root itself is the match.
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    bool rooted = slash == 0;
    std::string_view path = rooted ? nameOrPath.substr(1) : nameOrPath;
    size_t s = path.find('/');
    std::string_view head = path.substr(0, s);
    for (Transform* r : roots_) {
      if (r->object()->name() != head) continue;
      Transform* t = s == std::string_view::npos ? r : r->Find(path.substr(s + 1));
      // When this root has no active match, the loop goes on, since several roots may share a
      // name.
      if (t && t->object()->activeInHierarchy()) return t->object();
    }
    return nullptr;
  }
  for (Transform* r : roots_)
    if (Object* found = FindByName(r, nameOrPath)) return found;
  return nullptr;
}

static void CollectTagged(Transform* t, std::string_view tag, std::vector<Object*>& out,
                          bool firstOnly) {
  // With firstOnly, a non-empty `out` is the signal to stop, so callers must pass it in empty.
  Object* o = t->object();
  if (!o->activeInHierarchy()) return;
  if (o->CompareTag(tag)) {
    out.push_back(o);
    if (firstOnly) return;
  }
  for (Transform* c : t->children()) {
    CollectTagged(c, tag, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

Object* World::FindWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Transform* r : roots_) {
    CollectTagged(r, tag, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

std::vector<Object*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Transform* r : roots_) CollectTagged(r, tag, out, false);
  return out;
}

Component* World::FindObjectOfType(const TypeInfo& type, bool includeInactive) const {
  for (Transform* r : roots_)
    if (Component* c = r->object()->GetComponentInChildren(type, includeInactive)) return c;
  return nullptr;
}

// ---- building

Object* World::Instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                           Transform* parent, const std::function<void(Object*)>& beforeWake) {
  Scope scope(this);
  const SceneData* data = scenes_->Template(templateName);
  if (!data) return nullptr;
  // The position and rotation apply to the template's first root, which is also the one returned;
  // further roots are built as well but keep their own placement.
  std::vector<Object*> roots = Build(*data, parent, &position, &rotation, beforeWake);
  return roots.empty() ? nullptr : roots.front();
}

std::vector<Object*> World::Build(const SceneData& data, Transform* parent, const Vec3* position,
                                  const Quat* rotation,
                                  const std::function<void(Object*)>& beforeWake) {
  // Works in stages: objects, then components, then field values, then beforeWake, then waking.
  // Each stage relies on the one before being complete for the whole set, since fields may refer
  // to objects and components that come later in the data.
  Scope scope(this);
  std::vector<Object*> made;
  made.reserve(data.objects.size());
  std::vector<Object*> roots;
  for (const ObjectData& d : data.objects) {
    // A parent has to come before its children in the data, as `made` holds only the objects built
    // so far. A negative index hangs the object under `parent`, or makes it a root of the World
    // when that is null.
    Transform* p = d.parent >= 0 ? made[d.parent]->transform() : parent;
    Object* o = NewObject(d.name, p);
    o->building_ = true;
    o->activeSelf_ = d.active;
    o->tag_ = d.tag;
    o->layer_ = d.layer;
    o->transform_->localPosition_ = d.position;
    o->transform_->localRotation_ = d.rotation;
    o->transform_->localScale_ = d.scale;
    o->transform_->Changed();
    made.push_back(o);
    if (d.parent < 0) roots.push_back(o);
  }
  // Set through the world placement once the local values are in, so the result is right under a
  // moved or turned `parent` too. Children keep their local placement and follow.
  if (!roots.empty() && (position || rotation)) {
    Transform* t = roots.front()->transform();
    if (position) t->setPosition(*position);
    if (rotation) t->setRotation(*rotation);
  }
  // Components first, so that references between them resolve.
  std::vector<std::vector<Component*>> comps(made.size());
  for (size_t i = 0; i < data.objects.size(); ++i) {
    for (const ComponentData& cd : data.objects[i].components) {
      std::unique_ptr<Component> c = cd.type->Create();
      Component* raw = c.get();
      made[i]->components_.push_back(std::move(c));
      Register(raw, made[i]);
      // comps[i][k] pairs with components[k] of the data. The object's own list would not do, as
      // its index 0 is the Transform.
      comps[i].push_back(raw);
    }
  }
  // Turns stored indices into handles on the objects just made; a negative index becomes an empty
  // Value. The lambda receives itself as `self` because lists recurse and a lambda cannot name
  // itself.
  auto resolve = [&](auto& self, const SceneValue& v) -> Value {
    switch (v.kind) {
      case SceneValue::Kind::Plain:
        return v.plain;
      case SceneValue::Kind::Object:
        return v.object >= 0 ? Value(ObjectRef(made[v.object])) : Value();
      case SceneValue::Kind::Component: {
        if (v.object < 0) return Value();
        return Value(Ref<Component>(made[v.object]->GetComponent(*v.component)));
      }
      case SceneValue::Kind::List: {
        ValueList list;
        for (const auto& item : v.items) list.push_back(self(self, item));
        return Value(std::move(list));
      }
      case SceneValue::Kind::Event:
        return Value();
    }
    return Value();
  };
  for (size_t i = 0; i < data.objects.size(); ++i) {
    const auto& cds = data.objects[i].components;
    for (size_t k = 0; k < cds.size(); ++k) {
      Component* c = comps[i][k];
      for (const auto& [field, value] : cds[k].fields) {
        if (value.kind == SceneValue::Kind::Event) {
          // An event field is not replaced like others: its calls are added one by one to the
          // event inside the component, with the target index turned into a handle.
          SceneEvent* ev = field->event(*c);
          for (const auto& call : value.calls) {
            PersistentCall pc{ObjectRef(made[call.target]), call.component, call.operation, {}};
            if (!call.argument.empty()) pc.argument = resolve(resolve, call.argument[0]);
            ev->AddPersistentCall(std::move(pc));
          }
          continue;
        }
        // A value that does not fit leaves the field at its default; the error is logged and
        // building continues.
        if (!field->set(*c, resolve(resolve, value)))
          log_.Error(data.file + ": " + c->describe() + "." + field->name + " could not be set");
      }
    }
  }
  if (beforeWake)
    for (Object* r : roots) beforeWake(r);
  // The flag is cleared on the whole set before the first root wakes, because waking one object
  // may touch others.
  for (Object* o : made) o->building_ = false;
  for (Object* r : roots) r->RefreshActive();
  return roots;
}

// ---- frames

void World::Step(float realSeconds) {
  Scope scope(this);
  stepping_ = true;
  if (realSeconds < 0) realSeconds = 0;
  time_.unscaledDeltaTime = realSeconds;
  time_.unscaledTime += realSeconds;
  time_.realtimeSinceStartup += realSeconds;
  // The cap and scale affect game time only. With maximumDeltaTime 0.1 and timeScale 2, a 0.5
  // second hitch gives dt 0.2, while the unscaled clocks advance by 0.5. A negative timeScale
  // counts as 0.
  float dt = std::min(realSeconds, time_.maximumDeltaTime) * std::max(0.0f, time_.timeScale);

  input_.BeginFrame();
  ForEachSystem([](WorldSystem& s) { s.EarlyUpdate(); });
  // Starts run here so that newly enabled behaviours can join this frame's fixed steps, and again
  // before Update for those enabled since.
  RunStarts();

  if (time_.fixedDeltaTime > 0) {
    fixedAccumulator_ += dt;
    double frameStart = time_.time;
    // With a fixed step of 0.02 and dt 0.05, two steps run and 0.01 carries over; the next such
    // frame has 0.06 and runs three. The small tolerance keeps rounding from postponing a step
    // that is due.
    while (fixedAccumulator_ >= time_.fixedDeltaTime - 1e-7) {
      fixedAccumulator_ -= time_.fixedDeltaTime;
      time_.fixedTime += time_.fixedDeltaTime;
      time_.inFixedStep = true;
      time_.deltaTime = time_.fixedDeltaTime;
      // During a fixed step, time_.time shows the fixed clock; frameStart restores the frame's own
      // time after the loop.
      time_.time = time_.fixedTime;
      // The count is taken up front, so behaviours added during the pass wait for a later one.
      // Both lists are indexed afresh each turn, as adding may move them.
      size_t n = behaviours_.size();
      for (size_t i = 0; i < n; ++i) {
        if (!(frameCalls_[i] & kFixedUpdateCall)) continue;
        Behaviour* b = behaviours_[i];
        if (b && b->activeAndEnabled_ && b->started_) b->FixedUpdate();
      }
      ForEachSystem([this](WorldSystem& s) { s.FixedStep(time_.fixedDeltaTime); });
      time_.inFixedStep = false;
    }
    time_.time = frameStart;
  }
  time_.deltaTime = dt;
  time_.time += dt;

  RunStarts();
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!(frameCalls_[i] & kUpdateCall)) continue;
    Behaviour* b = behaviours_[i];
    if (b && b->activeAndEnabled_ && b->started_) b->Update();
  }
  scenes_->AfterUpdate();
  RunRoutines();
  RunInvokes();
  // Counted again because updates, routines and delayed calls may have added behaviours. The
  // started_ test still holds back those whose Start has not run.
  n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!(frameCalls_[i] & kLateUpdateCall)) continue;
    Behaviour* b = behaviours_[i];
    if (b && b->activeAndEnabled_ && b->started_) b->LateUpdate();
  }
  ForEachSystem([](WorldSystem& s) { s.LateFrame(); });
  EndOfFrame();
  ++time_.frameCount;
  stepping_ = false;
}

void World::RunStarts() {
  // Starts may enable further behaviours; those queue for the next pass.
  std::vector<Ref<Behaviour>> queue;
  queue.swap(startQueue_);
  for (auto& ref : queue) {
    Behaviour* b = ref.get();
    if (!b) continue;
    // Cleared before the activity check, so that a behaviour skipped here can be queued again by
    // RefreshBehaviour.
    b->startQueued_ = false;
    if (b->started_) continue;
    if (!b->activeAndEnabled_) continue;  // queued again when enabled
    // Set before Start runs, so a behaviour that disables and enables itself inside Start is not
    // queued a second time.
    b->started_ = true;
    b->Start();
  }
}

void World::Quit() {
  Scope scope(this);
  // Disabled and inactive behaviours are told as well, unlike in the per-frame passes.
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = behaviours_[i]) b->OnApplicationQuit();
}

void World::EndOfFrame() {
  // Delayed destroys that are due join this frame's destroys.
  for (size_t i = 0; i < delayedDestroys_.size();) {
    if (delayedDestroys_[i].due <= time_.time) {
      // Copied out because the erase removes the entry; `i` stays put, as the next entry has moved
      // into its place.
      DelayedDestroy d = delayedDestroys_[i];
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
      if (Object* o = d.object.get()) Destroy(o);
      if (Component* c = d.component.get()) Destroy(c);
    } else {
      ++i;
    }
  }
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    std::vector<Ref<Component>> comps;
    // Swapping leaves the pending lists free to take new requests during the callbacks. Handles
    // are resolved one at a time, so something already torn down earlier in the round is passed
    // over.
    comps.swap(pendingComponents_);
    for (auto& c : comps)
      if (Component* comp = c.get()) DestroyComponentNow(comp);
    std::vector<ObjectRef> objs;
    objs.swap(pendingObjects_);
    for (auto& o : objs)
      if (Object* obj = o.get()) DestroyNow(obj);
  }
  if (goneBehaviours_ > 0) {
    // Closes the gaps left by Unregister: [A, empty, C] becomes [A, C], and C's index changes from
    // 2 to 1. This is done here because the per-frame loops, which hold indices, are over.
    size_t kept = 0;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      if (!behaviours_[i]) continue;
      behaviours_[kept] = behaviours_[i];
      frameCalls_[kept] = frameCalls_[i];
      behaviourIndex_[behaviours_[kept]] = kept;
      ++kept;
    }
    behaviours_.resize(kept);
    frameCalls_.resize(kept);
    goneBehaviours_ = 0;
  }
  scenes_->EndOfFrame();
}

void World::DestroyScene() {
  std::vector<Transform*> roots = roots_;
  // Only the root's flag counts, and its whole subtree stays with it. That is why
  // DontDestroyOnLoad moves the mark up to the root.
  for (Transform* r : roots)
    if (!r->object()->dontDestroyOnLoad_) DestroyNow(r->object());
  pendingObjects_.clear();
  pendingComponents_.clear();
}

// ---- routines

RoutineHandle World::StartRoutine(Behaviour* owner, Routine routine) {
  // release() passes ownership of the coroutine frame to the World, so the refusal below has to
  // destroy it.
  Routine::Handle h = routine.release();
  if (!h) return {};
  if (!owner->object()->activeInHierarchy() || owner->destroying()) {
    log_.Error("StartRoutine: " + owner->describe() +
               " is inactive; a routine cannot be started on it");
    h.destroy();
    return {};
  }
  uint64_t id = nextRoutineId_++;
  routines_.push_back({id, Ref<Behaviour>(owner), h, Routine::WaitKind::Frame, 0, 0, false});
  // The first stretch runs at once, before the caller gets its handle. The entry is already in the
  // list, so StopRoutines called from inside the routine finds it.
  ResumeRoutine(routines_.size() - 1);
  return RoutineHandle{id};
}

void World::ResumeRoutine(size_t index) {
  Routine::Handle h = routines_[index].handle;
  h.resume();
  // Entries are only appended while routines run, so the index still holds; the
  // vector itself may have moved.
  RoutineEntry& e = routines_[index];
  auto& p = h.promise();
  if (p.failed) {
    log_.Error("Routine of " + (e.owner ? e.owner->describe() : std::string("?")) +
               " ended with an error");
    e.stopped = true;
    return;
  }
  if (h.done()) {
    e.stopped = true;
    return;
  }
  e.wait = p.wait;
  // Between frames, the next frame counts as a later one.
  e.frame = stepping_ ? time_.frameCount : time_.frameCount - 1;
  if (p.wait == Routine::WaitKind::GameTime) e.until = time_.time + p.seconds;
  if (p.wait == Routine::WaitKind::RealTime) e.until = time_.realtimeSinceStartup + p.seconds;
}

void World::StopRoutine(Behaviour* owner, RoutineHandle handle) {
  // Only marks the entry. The routine may be the one running right now, and destroying its frame
  // from inside would pull the ground from under it; RunRoutines frees it later.
  for (auto& r : routines_)
    if (r.id == handle.id && r.owner.get() == owner) r.stopped = true;
}

void World::StopRoutines(Behaviour* owner) {
  for (auto& r : routines_)
    if (r.owner.get() == owner) r.stopped = true;
}

void World::RunRoutines() {
  // Routines started during this pass are appended past `n` and have had their first stretch
  // already.
  size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RoutineEntry& r = routines_[i];
    if (r.stopped || !r.owner) continue;
    if (r.frame == time_.frameCount) continue;  // started or resumed this frame
    bool ready = false;
    switch (r.wait) {
      case Routine::WaitKind::Frame:
        ready = true;
        break;
      case Routine::WaitKind::GameTime:
        ready = time_.time >= r.until - 1e-9;
        break;
      case Routine::WaitKind::RealTime:
        ready = time_.realtimeSinceStartup >= r.until - 1e-9;
        break;
      case Routine::WaitKind::Until: {
        const auto& pred = r.handle.promise().predicate;
        // An empty predicate counts as met. The predicate is user code that may start routines and
        // move routines_, so `r` is not used after this switch.
        ready = !pred || pred();
        break;
      }
    }
    if (ready && !routines_[i].stopped && routines_[i].owner) ResumeRoutine(i);
  }
  // Frames of stopped routines and of those whose owner is gone are freed here,
  // never while they run.
  for (auto& r : routines_) {
    if (!r.stopped && !r.owner) r.stopped = true;
    if (r.stopped && r.handle) {
      r.handle.destroy();
      r.handle = nullptr;
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RoutineEntry& e) { return !e.handle; }),
                  routines_.end());
}

// ---- delayed calls

void World::ScheduleInvoke(Behaviour* owner, std::string_view name, float delay) {
  const OperationInfo* op = owner->Type().FindOperation(name);
  if (!op) {
    log_.Error("Invoke: " + owner->describe() + " has no operation " + std::string(name));
    return;
  }
  // Checked at scheduling time, which lets RunInvokes pass an empty argument list. The operation
  // is kept by pointer, as it belongs to the type's static description.
  if (!op->params.empty()) {
    log_.Error("Invoke: " + owner->describe() + "." + std::string(name) +
               " takes arguments; only parameterless operations can be invoked by name");
    return;
  }
  invokes_.push_back({nextInvokeSeq_++, Ref<Behaviour>(owner), std::string(name), op,
                      time_.time + std::max(0.0f, delay)});
}

void World::CancelInvokes(Behaviour* owner, std::string_view name, bool all) {
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [&](const InvokeEntry& e) {
                                  return e.owner.get() == owner && (all || e.name == name);
                                }),
                 invokes_.end());
}

bool World::HasInvoke(const Behaviour* owner, std::string_view name) const {
  for (const auto& e : invokes_)
    if (e.owner.get() == owner && e.name == name) return true;
  return false;
}

void World::RunInvokes() {
  // Due entries are taken out before the first call, since an operation may schedule or cancel
  // others and change invokes_. One scheduled during the pass waits for the next, even with a
  // delay of 0.
  std::vector<InvokeEntry> due;
  for (size_t i = 0; i < invokes_.size();) {
    if (!invokes_[i].owner) {
      invokes_.erase(invokes_.begin() + static_cast<long>(i));
    } else if (invokes_[i].due <= time_.time + 1e-9) {
      due.push_back(std::move(invokes_[i]));
      invokes_.erase(invokes_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // Earlier due times run first, and the stable sort keeps scheduling order for ties: 1.5, 1.2,
  // 1.5 runs as 1.2, then the two 1.5 entries in the order they were scheduled.
  std::stable_sort(due.begin(), due.end(),
                   [](const InvokeEntry& a, const InvokeEntry& b) { return a.due < b.due; });
  for (auto& e : due) {
    Behaviour* b = e.owner.get();
    if (!b) continue;  // destroyed by an earlier call of this pass
    std::string error;
    if (!e.operation->invoke(*b, {}, &error))
      log_.Error("Invoke: " + b->describe() + "." + e.name + ": " + error);
  }
}

}  // namespace hollow
