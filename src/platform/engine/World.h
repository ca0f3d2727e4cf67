#pragma once
// One running client: its objects, clock, log, scenes and the systems (network,
// physics, drawing) that plug into its frame. Several Worlds may live in one
// process; the one being stepped is `World::current()`, which is where the game's
// per-World singletons (`PlayerManager::instance`) and event hubs resolve.
//
// Frame order: input, early systems (network messages), Start of new behaviours,
// physics steps (FixedUpdate, then systems' fixed step and contact callbacks),
// Update, routines and delayed calls, LateUpdate, late systems (drawing), then the
// end of frame (destroys, scene activation).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/Time.h"

namespace hollow {

class SceneManager;

/// Where a system takes its turn. In every hook below, systems run in phase order, and
/// systems of one phase in the order they were added.
enum class SystemPhase : uint8_t {
  Physics,     ///< this frame's poses shown before game code runs; the simulation steps
  Network,     ///< messages in at the start of the frame; views and calls out after LateUpdate
  Input,       ///< the screen controls take the pointer; scripted input feeds the next frame
  Navigation,  ///< the mesh of a loaded scene
  Audio,       ///< mixes what the frame played
  Render,      ///< draws, after every other system
};

/// A platform service that takes part in the frame. Each class declares its phase:
///   static constexpr SystemPhase kPhase = SystemPhase::Network;
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// Start of the frame, before any behaviour runs (network messages).
  virtual void EarlyUpdate() {}
  /// After the behaviours' FixedUpdate, once per physics step of `dt` seconds.
  virtual void FixedStep(float dt) { (void)dt; }
  /// After LateUpdate (drawing).
  virtual void LateFrame() {}
  /// Before the objects of the old scene go.
  virtual void OnSceneUnloading() {}
  /// After the objects of a new scene were created and woken.
  virtual void OnSceneLoaded() {}
  /// A behaviour became active and enabled, just before its OnEnable runs. When the system
  /// is added, once for every behaviour already enabled, in creation order. These two only
  /// take note (listener lists); they run no game code.
  virtual void OnBehaviourEnabled(Behaviour& behaviour) { (void)behaviour; }
  /// A behaviour stops being active and enabled, just before its OnDisable runs (also when
  /// it or its object is destroyed).
  virtual void OnBehaviourDisabled(Behaviour& behaviour) { (void)behaviour; }
};

struct WorldOptions {
  std::string name = "world";  // for logs
  std::string contentDir;      // empty: the game's content folder ($HOLLOW_CONTENT_DIR overrides)
  /// Where the stored settings live: "" keeps them in memory (tests), "default" uses
  /// the data folder, anything else is a file path.
  std::string prefs;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  /// Destroys every object (OnDisable and OnDestroy run) and the systems.
  ~World();

  const std::string& name() const { return options_.name; }
  const std::string& contentDir() const { return contentDir_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Log& log() { return log_; }
  SceneManager& scenes() { return *scenes_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Prefs& prefs() { return prefs_; }
  /// False for a World nothing of which is ever drawn (a bot's): work done only for the
  /// eye may then be left out. True unless set.
  bool drawn() const { return drawn_; }
  void SetDrawn(bool drawn) { drawn_ = drawn; }

  /// A seed for the random numbers of a component being made: from the current World
  /// (see SetSeed), or from the machine's entropy outside any.
  static uint32_t DrawSeed();
  /// From now on the seeds this World hands out repeat from run to run for the same
  /// `seed`: a match played again plays the same, as far as its input does.
  void SetSeed(uint64_t seed) { seeds_ = seed; }

  /// The World being stepped or entered with a Scope; nullptr outside.
  static World* current();
  /// Makes a World current for a block (tests calling game code between frames).
  class Scope {
   public:
    explicit Scope(World* world);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    World* previous_;
  };

  // ---- objects
  /// A new, active, empty object; under `parent` when given.
  Object* CreateObject(std::string name = "Object", Transform* parent = nullptr);
  /// Destroys at the end of this frame, or after `delay` seconds of game time.
  void Destroy(Object* object, float delay = 0);
  /// Destroys one component (not a Transform) at the end of the frame or after `delay`.
  void Destroy(Component* component, float delay = 0);
  /// Keeps a root object when the scene changes.
  void DontDestroyOnLoad(Object* object);
  /// The first active object with this name, or with this path from a root ("Canvas/Panel").
  Object* Find(std::string_view nameOrPath) const;
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    return static_cast<T*>(FindObjectOfType(T::StaticType(), includeInactive));
  }
  Component* FindObjectOfType(const TypeInfo& type, bool includeInactive) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Transform* root : roots_)
      for (T* c : root->object()->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
  }
  /// Root objects in scene order.
  const std::vector<Transform*>& roots() const { return roots_; }
  size_t objectCount() const { return liveObjects_; }

  /// Creates the template `name` ("Player", "Skins/Knight") at a placement; nullptr
  /// (logged) when the template is missing or broken.
  /// `beforeWake` sees the new objects before any Awake runs (network ids and the like).
  Object* Instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                      Transform* parent = nullptr,
                      const std::function<void(Object* root)>& beforeWake = {});
  /// Creates the objects of checked scene data and wakes them; returns its roots.
  /// With a placement, the first root is put there.
  std::vector<Object*> Build(const SceneData& data, Transform* parent = nullptr,
                             const Vec3* position = nullptr, const Quat* rotation = nullptr,
                             const std::function<void(Object* root)>& beforeWake = {});

  // ---- frames
  /// Runs one frame of `realSeconds` real time (game time follows the time scale).
  void Step(float realSeconds);
  /// Tells every behaviour the application quits (OnApplicationQuit).
  void Quit();

  // ---- systems and per-World state
  /// Adds the World's system of type T, which runs in its phase (T::kPhase). One added
  /// during a frame joins at once: it takes its turn in a pass under way when its place comes
  /// later. A second system of one type is a programming error: the process stops, saying so.
  template <class T, class... A>
  T& AddSystem(A&&... args) {
    static_assert(std::is_base_of_v<WorldSystem, T>, "AddSystem takes a WorldSystem");
    static_assert(
        requires { SystemPhase{T::kPhase}; },
        "a WorldSystem declares its phase: static constexpr SystemPhase kPhase = ...;");
    if (systemIndex_.count(typeid(T))) SystemAddedTwice(typeid(T));
    auto sys = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *sys;
    Adopt(std::move(sys), T::kPhase, typeid(T));
    return ref;
  }
  template <class T>
  T* system() const {
    auto it = systemIndex_.find(typeid(T));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  /// A per-World value of type T, made on first use (event hubs and the like).
  template <class T>
  T& state() {
    auto& slot = states_[typeid(T)];
    if (!slot) slot = std::make_unique<StateOf<T>>();
    return static_cast<StateOf<T>*>(slot.get())->value;
  }
  /// The slot behind a class's static `instance`.
  Ref<Component>& instanceSlot(std::type_index type) { return instances_[type]; }
  /// Moves on each time a behaviour comes to life (awake, on an active object, not being
  /// destroyed); see Behaviour::liveSince.
  uint64_t lifeSerial() const { return lifeSerial_; }
  /// Moves on with every change of an object's placement or parent: what caches of world
  /// poses compare to know they still hold.
  uint64_t transformChanges() const { return transformChanges_; }
  /// Counts the objects' layer changes: a cache of layers is current while it holds.
  uint64_t layerChanges() const { return layerChanges_; }

 private:
  friend class Object;
  friend class Behaviour;
  friend class Transform;
  friend class SceneManager;
  friend Object* detail::ResolveObject(const World*, uint32_t, uint32_t);
  friend Component* detail::ResolveComponent(const World*, uint32_t, uint32_t);

  struct StateBox {
    virtual ~StateBox() = default;
  };
  template <class T>
  struct StateOf : StateBox {
    T value;
  };
  struct ObjectSlot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
  };
  struct ComponentSlot {
    Component* component = nullptr;
    uint32_t generation = 1;
  };
  struct RoutineEntry {
    uint64_t id;
    Ref<Behaviour> owner;
    Routine::Handle handle;
    Routine::WaitKind wait;
    double until;   // game or real time for timed waits
    int64_t frame;  // frame of the last resume
    bool stopped;
  };
  struct InvokeEntry {
    uint64_t seq;
    Ref<Behaviour> owner;
    std::string name;
    const OperationInfo* operation;
    double due;
  };
  struct DelayedDestroy {
    double due;
    ObjectRef object;
    Ref<Component> component;
  };
  struct SystemSlot {
    uint64_t place;  // phase, then the order of adding
    std::type_index type;
    std::unique_ptr<WorldSystem> system;
  };

  [[noreturn]] void SystemAddedTwice(const std::type_info& type) const;
  void Adopt(std::unique_ptr<WorldSystem> system, SystemPhase phase, std::type_index type);
  /// Calls every system in phase order; see AddSystem for systems added meanwhile.
  void ForEachSystem(const std::function<void(WorldSystem&)>& call);
  Object* NewObject(std::string name, Transform* parent);
  void Register(Component* component, Object* owner);
  void Unregister(Component* component);
  void SetRoot(Transform* t, bool isRoot, int index = -1);
  void RefreshBehaviour(Behaviour* b);
  void ReleaseObject(Object* object);
  void DestroyNow(Object* object);
  void DestroyComponentNow(Component* component);
  void RunStarts();
  void RunRoutines();
  void RunInvokes();
  void EndOfFrame();
  void DestroyScene();
  RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutine(Behaviour* owner, RoutineHandle handle);
  void StopRoutines(Behaviour* owner);
  void ResumeRoutine(size_t index);
  void ScheduleInvoke(Behaviour* owner, std::string_view name, float delay);
  void CancelInvokes(Behaviour* owner, std::string_view name, bool all);
  bool HasInvoke(const Behaviour* owner, std::string_view name) const;

  WorldOptions options_;
  std::string contentDir_;
  Time time_;
  Log log_;
  Input input_;
  Prefs prefs_;
  std::unique_ptr<SceneManager> scenes_;
  double fixedAccumulator_ = 0;

  std::vector<ObjectSlot> objectSlots_;
  std::vector<uint32_t> freeObjectSlots_;
  std::vector<ComponentSlot> componentSlots_;
  std::vector<uint32_t> freeComponentSlots_;
  size_t liveObjects_ = 0;
  std::vector<Transform*> roots_;

  std::vector<Behaviour*> behaviours_;  // creation order; nullptr once gone
  // Side by side with behaviours_: which per-frame calls each overrides (FrameCall bits),
  // so that the frame's passes touch only those that do something.
  std::vector<uint8_t> frameCalls_;
  std::unordered_map<const Behaviour*, size_t> behaviourIndex_;
  size_t goneBehaviours_ = 0;
  std::vector<Ref<Behaviour>> startQueue_;

  std::vector<RoutineEntry> routines_;
  uint64_t nextRoutineId_ = 1;
  std::vector<InvokeEntry> invokes_;
  uint64_t nextInvokeSeq_ = 1;

  std::vector<ObjectRef> pendingObjects_;
  std::vector<Ref<Component>> pendingComponents_;
  std::vector<DelayedDestroy> delayedDestroys_;

  std::vector<SystemSlot> systems_;  // by place
  uint32_t systemsAdded_ = 0;
  std::unordered_map<std::type_index, WorldSystem*> systemIndex_;
  uint64_t lifeSerial_ = 0;
  uint64_t transformChanges_ = 0;
  uint64_t layerChanges_ = 0;
  std::unordered_map<std::type_index, std::unique_ptr<StateBox>> states_;
  std::unordered_map<std::type_index, Ref<Component>> instances_;
  std::optional<uint64_t> seeds_;  // the state of the seed sequence; none: entropy
  bool tearingDown_ = false;
  bool stepping_ = false;
  bool drawn_ = true;
};

namespace detail {
/// The current World; aborts with a message when there is none (a programming error).
World* CurrentWorldOrDie();
/// Reports a programming error on stderr ("hollow: " and `message`) and stops the process.
[[noreturn]] void Misuse(const std::string& message);
}  // namespace detail

/// The debug log of the current World (game code writes here).
namespace Debug {
void Log(std::string text);
void LogWarning(std::string text);
void LogError(std::string text);
}  // namespace Debug

/// The static `instance` of a class, kept per World:
///   class PlayerManager : public Behaviour { public: static inline PerWorld<PlayerManager>
///   instance; }; PlayerManager::instance = this;   if (PlayerManager::instance) ...
template <class T>
class PerWorld {
 public:
  PerWorld& operator=(T* value) {
    slot() = Ref<Component>(value);
    return *this;
  }
  PerWorld& operator=(std::nullptr_t) {
    slot() = Ref<Component>();
    return *this;
  }
  T* get() const {
    World* w = World::current();
    if (!w) return nullptr;
    return static_cast<T*>(w->instanceSlot(typeid(T)).get());
  }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

 private:
  static Ref<Component>& slot() { return detail::CurrentWorldOrDie()->instanceSlot(typeid(T)); }
};

}  // namespace hollow
