#include "bots/BotBrain.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "interaction/Bike.h"
#include "interaction/Fuel.h"
#include "interaction/FuelTank.h"
#include "interaction/Hideable.h"
#include "interaction/InteractMain.h"
#include "interaction/Interactable.h"
#include "interaction/MainDoor.h"
#include "interaction/TakeableBase.h"
#include "interaction/contract/ITakeable.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/SceneManager.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/CameraLook.h"
#include "player/Hand.h"
#include "player/PlayerController.h"
#include "tools/ScriptedInput.h"

namespace hollow {
namespace {

constexpr float kLookEvery = 0.2f;    // seconds between looks round
constexpr float kThinkEvery = 0.25f;  // seconds between choices of what to do
constexpr double kListEvery = 1;      // seconds between listings of the scene's things
// Seconds between searches for a character while there is none: dead, a bot waits for
// the next day's; it finds it this much late at most.
constexpr float kSearchEvery = 1;
constexpr float kPressWait = 0.6f;  // seconds for a use to show
constexpr int kPresses = 2;         // presses from one stand before trying another
// Walls, floors and furniture (0) and the hinged doors (11) block the view.
constexpr int32_t kSightMask = (1 << 0) | (1 << 11);
constexpr float kStuckSeconds = 0.75f;
constexpr float kStuckDistance = 0.15f;
constexpr int kBackOutChecks = 6;    // stuck checkpoints in a row before backing out
constexpr size_t kTrailLength = 12;  // checkpoints of the way it came, kept
constexpr float kBackOutDistance = 1.5f;
constexpr double kBackOutSeconds = 2;
constexpr float kUseSeconds = 2;
constexpr float kCrouchSeconds = 4;  // crouched and moving this long: stand up
constexpr double kPressAgain = 2;    // seconds before a screen button is pressed again
constexpr float kStandRadii[] = {0.8f, 1.15f, 1.5f};
constexpr int kStandAngles = 8;
constexpr double kReachLimit = 15;   // seconds of walking to one stand
constexpr float kReachSeconds = 40;  // seconds for getting one thing done before giving up
constexpr double kRoamLimit = 40;
// A roam walk gets the time of its path at a slow walk and some more: held up somewhere,
// it does not spend the whole limit there.
constexpr float kRoamPace = 1.2f;  // metres per second
constexpr double kRoamSpare = 5;   // seconds

float Flat(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

ITakeable* ItemOf(Object* o) {
  return o && !o->destroying() ? ITakeable::On(o) : nullptr;
}

// The listed one while it lives and is active, as a fresh search would find it.
template <class T>
T* Live(const Ref<T>& ref) {
  T* c = ref.get();
  return c && !c->destroying() && c->object()->activeInHierarchy() ? c : nullptr;
}

Object* Live(const ObjectRef& ref) {
  Object* o = ref.get();
  return o && !o->destroying() && o->activeInHierarchy() ? o : nullptr;
}

template <class T>
std::vector<T*> Live(const std::vector<Ref<T>>& refs) {
  std::vector<T*> out;
  for (const Ref<T>& ref : refs)
    if (T* c = Live(ref)) out.push_back(c);
  return out;
}

bool Shown(const ObjectRef& ref) {
  Object* o = ref.get();
  return o && o->activeInHierarchy();
}

// The operation of MainDoor that using `usable` runs, or empty.
std::string DoorCallOf(IInteractable& usable) {
  for (const PersistentCall& call : usable.OnInteractEvent().persistentCalls())
    if (call.component && call.operation && call.component->name() == "MainDoor")
      return call.operation->name;
  return {};
}

// The middle of the target's box and points across it, middle first.
std::vector<Vec3> AimPoints(Object& target) {
  std::vector<Vec3> points{ScriptedInput::CentreOf(target)};
  auto* box = target.GetComponent<Collider>();
  if (!box || box->shape().kind != ColliderShape::Kind::Box) return points;
  ColliderShape shape = box->shape();
  Transform* t = box->transform();
  for (float across : {-0.35f, 0.35f, -0.2f, 0.2f})
    for (float up : {0.0f, -0.3f, 0.3f})
      points.push_back(
          t->TransformPoint(shape.center + Vec3(shape.size.x * across, shape.size.y * up, 0)));
  return points;
}

}  // namespace

const char* BotBrain::DoingName(Doing doing) {
  switch (doing) {
    case Doing::Waiting:
      return "waiting";
    case Doing::Exploring:
      return "exploring";
    case Doing::Taking:
      return "taking";
    case Doing::Using:
      return "using";
    case Doing::Pouring:
      return "pouring";
    case Doing::Riding:
      return "riding";
    case Doing::Hiding:
      return "hiding";
    case Doing::Hidden:
      return "hidden";
  }
  return "waiting";
}

// Getting within reach of a target and using it: the stand points around it are tried
// nearest first until the aim ray rests on it from one of them.
struct BotBrain::Reach {
  std::vector<Vec3> stands;
  size_t next = 0;
  std::vector<Vec3> aims;  // points of the target the aim ray may rest on, centre first
  size_t aim = 0;
  std::unique_ptr<WalkTo> walk;
  enum class Phase : uint8_t { Walking, Aimed, Pressed, Pouring } phase = Phase::Walking;
  float wait = 0;
  int presses = 0;
  float elapsed = 0;
  bool triedOnTheWay = false;  // aimed once from where the walk passed within reach
  bool fromHere = false;       // that try goes on; failing it keeps the stand
};

BotBrain& BotBrain::Attach(World& world, std::string name) {
  // Nobody sees or hears a bot's World: what is only for the eye or the ear is left out.
  world.SetDrawn(false);
  AudioSystem::Of(world).SetDevice(std::make_unique<NullAudioDevice>(false));
  ScriptedInput* hands = world.system<ScriptedInput>();
  if (!hands) hands = &ScriptedInput::Attach(world, {});
  hands->SetOutput([](const std::string&) {});  // the thumbs print nothing of their own
  return world.AddSystem<BotBrain>(world, *hands, std::move(name));
}

BotBrain::BotBrain(World& world, ScriptedInput& hands, std::string name)
    : world_(world), hands_(hands), name_(std::move(name)) {}

BotBrain::~BotBrain() = default;

void BotBrain::Say(const std::string& what) {
  if (output_) output_(name_ + " " + what);
}

void BotBrain::Press(const std::string& button) {
  ScriptedCommand c;
  c.kind = ScriptedCommand::Kind::Click;
  c.target = button;
  hands_.RunNow(c);
}

void BotBrain::StopThumbs() {
  ScriptedCommand c;
  c.kind = ScriptedCommand::Kind::Joystick;
  c.value = {0, 0};
  hands_.RunNow(c);
}

void BotBrain::NewCharacter() {
  look_ = nullptr;
  listedAt_ = -1e9;
  hiddenSince_ = -1;
  noHideUntil_ = -1;
  reach_.reset();
  roam_.reset();
  step_ = {};
  doing_ = Doing::Waiting;
  visited_.assign(waypoints_.size(), false);
  resting_.clear();
  trail_.clear();
  stuckChecks_ = 0;
  threatened_ = false;
  lastThreat_ = -1e9;
  rideStage_ = 0;
  sinceThink_ = kThinkEvery;
}

void BotBrain::LateFrame() {
  World::Scope scope(&world_);
  float dt = world_.time().deltaTime;
  now_ = world_.time().time;
  // The character played stays while it lives. Without one (the opening, or dead until
  // the next day) the search may walk the whole scene: it is made a few times a second.
  PlayerController* pc = nullptr;
  if (Object* kept = character_.get(); kept && !kept->destroying())
    if (auto* own = kept->GetComponent<PlayerController>(); own && !own->lockedByDying) pc = own;
  searchIn_ -= dt;
  if (!pc && searchIn_ <= 0) {
    pc = ScriptedInput::LocalCharacter(world_);
    searchIn_ = kSearchEvery;
  }
  NavWorld* nav = world_.system<NavWorld>();
  const NavMesh* mesh = nav ? nav->mesh() : nullptr;
  if (!pc || pc->lockedByDying || !mesh || world_.scenes().loading()) {
    if (doing_ != Doing::Waiting) {
      StopThumbs();
      doing_ = Doing::Waiting;
      reach_.reset();
      roam_.reset();
    }
    return;
  }
  if (character_.get() != pc->object()) {
    character_ = pc->object();
    if (waypoints_.empty()) BuildWaypoints(*mesh, ScriptedInput::Feet(*pc));
    NewCharacter();
  }
  sinceLook_ += dt;
  if (sinceLook_ >= kLookEvery) {
    sinceLook_ = 0;
    Perceive(*pc);
  }
  sinceThink_ += dt;
  if (sinceThink_ >= kThinkEvery) {
    sinceThink_ = 0;
    if (pc->hiding) {
      doing_ = Doing::Hidden;
      if (hiddenSince_ < 0) hiddenSince_ = now_;
      // Calm for a while, or in long enough: out, pressing again now and then should a
      // press not take.
      bool calm = now_ - lastThreat_ >= kCalmSeconds;
      bool enough = now_ - hiddenSince_ >= kMostHideSeconds;
      if ((calm || enough) && now_ - lastPress_ >= kPressAgain) {
        Press("HideButton");
        lastPress_ = now_;
        // Out with the monster about: running for it, not straight back in.
        if (!calm) noHideUntil_ = now_ + kMostHideSeconds / 2;
      }
    } else {
      hiddenSince_ = -1;
      if (doing_ == Doing::Hidden) {
        Say("comes out");
        doing_ = Doing::Waiting;
      }
    }
    bool busyRiding = doing_ == Doing::Riding && pc->locked;
    std::optional<Step> hide;
    if (threatened_ && !busyRiding && now_ >= noHideUntil_ && doing_ != Doing::Hiding &&
        doing_ != Doing::Hidden)
      hide = HidingStep(*pc);
    // No place to hide in reach: on with the task, or away from the monster.
    if (hide) {
      Begin(*hide, *pc);
    } else if (doing_ == Doing::Waiting || doing_ == Doing::Exploring) {
      Step next = Plan(*pc);
      if (next.doing != Doing::Exploring || doing_ != Doing::Exploring) Begin(next, *pc);
    }
  }
  Act(*pc, dt);
}

std::string BotBrain::Status() const {
  Object* character = character_.get();
  if (!character) return "without a character";
  if (auto* pc = character->GetComponent<PlayerController>(); pc && pc->lockedByDying)
    return "dead";
  std::string status = DoingName(doing_);
  if (Object* target = step_.target.get(); target && doing_ != Doing::Exploring)
    status += " " + target->name();
  if (!step_.item.empty() && doing_ != Doing::Exploring) status += " with the " + step_.item;
  Vec3 at = character->transform()->position();
  char where[64];
  std::snprintf(where, sizeof where, " at (%.1f, %.1f, %.1f)", at.x, at.y, at.z);
  return status + where;
}

// ---- what it sees and hears

const BotBrain::Things& BotBrain::Scene() const {
  if (now_ - listedAt_ < kListEvery && now_ >= listedAt_) return things_;
  listedAt_ = now_;
  things_ = Things{};
  for (Transform* root : world_.roots()) List(*root->object(), things_);
  return things_;
}

// One walk over the active objects for every kind of thing, in the order a search for
// each kind would find them; a search per kind walks the whole scene each time.
void BotBrain::List(const Object& o, Things& out) {
  if (!o.activeInHierarchy()) return;
  if (!out.monster && o.CompareTag("Enemy")) out.monster = &o;
  for (const auto& c : o.components()) {
    if (c->destroying()) continue;
    Component* k = c.get();
    const TypeInfo& type = k->Type();
    if (!out.door && type.IsA(MainDoor::StaticType())) out.door = static_cast<MainDoor*>(k);
    if (!out.bike && type.IsA(Bike::StaticType())) out.bike = static_cast<Bike*>(k);
    if (type.IsA(TakeableBase::StaticType())) out.items.emplace_back(static_cast<TakeableBase*>(k));
    if (type.IsA(Interactable::StaticType()))
      out.usables.emplace_back(static_cast<Interactable*>(k));
    if (type.IsA(Hideable::StaticType())) out.places.emplace_back(static_cast<Hideable*>(k));
    if (type.IsA(FuelTank::StaticType())) out.drums.emplace_back(static_cast<FuelTank*>(k));
  }
  for (Transform* child : o.transform()->children()) List(*child->object(), out);
}

CameraLook* BotBrain::Look(PlayerController& pc) const {
  // Kept for the character's life: NewCharacter forgets it.
  if (!look_.get()) look_ = ScriptedInput::LookOf(pc);
  return look_.get();
}

bool BotBrain::InSight(Vec3 eye, Object& o, float distance) const {
  Vec3 centre = ScriptedInput::CentreOf(o);
  Vec3 d = centre - eye;
  float length = glm::length(d);
  if (length > distance) return false;
  if (length < 0.3f) return true;
  return !Physics::Raycast(eye, d / length, length - 0.2f, kSightMask);
}

void BotBrain::Perceive(PlayerController& pc) {
  CameraLook* look = Look(pc);
  Vec3 eye = look ? look->transform()->position() : pc.transform()->position() + Vec3(0, 1.6f, 0);
  NoteItems(eye);
  threatened_ = false;
  Object* monster = Live(Scene().monster);
  if (!monster) return;
  Vec3 body = monster->transform()->position() + Vec3(0, 1.2f, 0);
  float distance = glm::distance(eye, body);
  // Its steps carry through walls, but hardly through a floor.
  bool heard = distance < kHearDistance && std::fabs(body.y - eye.y) < 2.5f;
  bool seen = false;
  if (!heard && distance < kSeeDistance) {
    Vec3 way = (body - eye) / distance;
    seen = !Physics::Raycast(eye, way, distance - 0.6f, kSightMask);
  }
  if (heard || seen) {
    threatened_ = true;
    lastThreat_ = now_;
    threatAt_ = body;
  }
}

void BotBrain::NoteItems(Vec3 eye) {
  std::erase_if(seenItems_, [](const ObjectRef& r) { return !ItemOf(r.get()); });
  for (TakeableBase* item : Live(Scene().items)) {
    Object* o = item->object();
    if (item->carried() || !ItemOf(o)) continue;
    bool known = std::any_of(seenItems_.begin(), seenItems_.end(),
                             [o](const ObjectRef& r) { return r.get() == o; });
    if (!known && InSight(eye, *o, kItemSight)) seenItems_.emplace_back(o);
  }
}

Object* BotBrain::KnownItem(const std::string& name, Vec3 from) const {
  Object* best = nullptr;
  float bestDistance = 1e9f;
  for (const ObjectRef& r : seenItems_) {
    Object* o = r.get();
    ITakeable* item = ItemOf(o);
    auto* base = o ? o->GetComponent<TakeableBase>() : nullptr;
    if (!item || !base || base->carried() || item->ItemName() != name || Resting(o)) continue;
    float d = glm::distance(from, o->transform()->position());
    if (d < bestDistance) {
      best = o;
      bestDistance = d;
    }
  }
  return best;
}

std::string BotBrain::Held(PlayerController& pc) const {
  Hand* hand = pc.handInteract.get();
  ITakeable* item = hand ? hand->Handitem() : nullptr;
  return item ? item->ItemName() : std::string();
}

bool BotBrain::Resting(Object* target) const {
  for (const auto& [ref, until] : resting_)
    if (ref.get() == target && now_ < until) return true;
  return false;
}

// ---- what to do next

std::vector<BotBrain::Step> BotBrain::DoorSteps() const {
  auto* door = Live(Scene().door);
  if (!door || door->opening()) return {};
  std::vector<Step> pieces, rest;
  for (Interactable* usable : Live(Scene().usables)) {
    std::string call = DoorCallOf(*usable);
    if (call.empty()) continue;
    Object* o = usable->object();
    if (call == "CutChain" || call == "CutWood") {
      if (usable->CanInteract())
        pieces.push_back({Doing::Using, ObjectRef(o), usable->ClassName(),
                          "cut " + o->name() + " of the main door"});
    } else if (call == "SetGenerator") {
      if (usable->CanInteract() && !door->generator)
        rest.insert(rest.begin(), {Doing::Using, ObjectRef(o), "", "started the generator"});
    } else if (call == "OpenDoor") {
      if (door->CheckDoor())
        rest.push_back({Doing::Using, ObjectRef(o), "", "opens the main door"});
    }
  }
  // One tool at a time: the pieces of one tool together.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const Step& a, const Step& b) { return a.item < b.item; });
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  return pieces;
}

std::vector<BotBrain::Step> BotBrain::BikeSteps() const {
  auto* bike = Live(Scene().bike);
  if (!bike || bike->driving()) return {};
  std::vector<Step> steps;
  for (const Ref<Interactable>& part : bike->bikeParts)
    if (Interactable* p = part.get(); p && p->CanInteract())
      steps.push_back({Doing::Using, ObjectRef(p->object()), p->ClassName(),
                       "mended " + p->object()->name() + " with the " + p->ClassName()});
  Fuel* tank = bike->_fuel.get();
  if (tank && !tank->isFull) {
    for (FuelTank* drum : Live(Scene().drums))
      if (drum->currentFuel.get() == tank) {
        steps.push_back({Doing::Pouring, ObjectRef(drum->object()), "", "filled the bike's tank"});
        break;
      }
  }
  // Seated only once nothing else is missing: the key goes in last.
  if (steps.empty())
    steps.push_back({Doing::Riding, ObjectRef(bike->object()), bike->ClassName(),
                     "sits on the bike with the " + bike->ClassName()});
  return steps;
}

std::optional<BotBrain::Step> BotBrain::NextOf(const std::vector<Step>& steps,
                                               PlayerController& pc) const {
  std::string held = Held(pc);
  Vec3 feet = ScriptedInput::Feet(pc);
  for (const Step& s : steps) {
    if (Resting(s.target.get())) continue;
    if (s.item.empty() || s.item == held) return s;
    if (Object* item = KnownItem(s.item, feet))
      return Step{Doing::Taking, ObjectRef(item), "", "took the " + s.item};
  }
  return std::nullopt;
}

BotBrain::Step BotBrain::Plan(PlayerController& pc) {
  std::vector<Step> door = DoorSteps(), bike = BikeSteps();
  std::optional<Step> first = NextOf(preferBike_ ? bike : door, pc);
  if (!first) first = NextOf(preferBike_ ? door : bike, pc);
  if (first) return *first;
  return Step{Doing::Exploring, {}, "", ""};
}

std::optional<BotBrain::Step> BotBrain::HidingStep(PlayerController& pc) const {
  const NavMesh* mesh = world_.system<NavWorld>()->mesh();
  Vec3 feet = ScriptedInput::Feet(pc);
  Hideable* best = nullptr;
  float bestLength = kHideWalk;
  for (Hideable* place : Live(Scene().places)) {
    if (!place->CanInteract() || place->hiding() || Resting(place->object())) continue;
    Vec3 at = place->transform()->position();
    // Not past the monster, and the way there as it is walked, stairs and all.
    if (glm::distance(threatAt_, at) < glm::distance(feet, at)) continue;
    if (glm::distance(feet, at) > bestLength) continue;
    std::optional<Vec3> floor = mesh->SamplePosition(at, 2);
    if (!floor) continue;
    NavPath path = mesh->CalculatePath(feet, *floor);
    if (path.status != NavPathStatus::Complete) continue;
    float length = path.Length();
    if (length < bestLength) {
      best = place;
      bestLength = length;
    }
  }
  if (!best) return std::nullopt;
  return Step{Doing::Hiding, ObjectRef(best->object()), "", "hides in " + best->object()->name()};
}

bool BotBrain::Done(const Step& step, PlayerController& pc) const {
  Object* target = step.target.get();
  switch (step.doing) {
    case Doing::Taking: {
      Hand* hand = pc.handInteract.get();
      return hand && hand->OnHandItem.get() == target;
    }
    case Doing::Using: {
      IInteractable* usable = target ? IInteractable::On(target) : nullptr;
      if (!usable) return true;
      if (DoorCallOf(*usable) == "OpenDoor") {
        auto* door = Live(Scene().door);
        return !door || door->opening();
      }
      return !usable->CanInteract();
    }
    case Doing::Pouring: {
      auto* bike = Live(Scene().bike);
      return !bike || !bike->_fuel || bike->_fuel->isFull;
    }
    case Doing::Riding:
      return pc.locked;
    case Doing::Hiding:
      return pc.hiding;
    default:
      return true;
  }
}

// ---- doing it

void BotBrain::Begin(Step step, PlayerController& pc) {
  reach_.reset();
  roam_.reset();
  step_ = std::move(step);
  doing_ = step_.doing;
  if (doing_ == Doing::Exploring) return;
  Object* target = step_.target.get();
  const NavMesh* mesh = world_.system<NavWorld>()->mesh();
  if (!target) {
    doing_ = Doing::Waiting;
    return;
  }
  auto reach = std::make_unique<Reach>();
  Vec3 centre = ScriptedInput::CentreOf(*target);
  reach->aims = AimPoints(*target);
  Vec3 feet = ScriptedInput::Feet(pc);
  // The floor it stands on: below its middle, not the floor over the head.
  std::optional<Vec3> floor = mesh->SamplePosition(centre - Vec3(0, 1.0f, 0), 3);
  if (floor) reach->stands.push_back(*floor);
  float floorY = floor ? floor->y : centre.y;
  for (float r : kStandRadii)
    for (int k = 0; k < kStandAngles; ++k) {
      float a = static_cast<float>(k) * 360.0f / kStandAngles * math::kDeg2Rad;
      Vec3 p{centre.x + std::sin(a) * r, floorY, centre.z + std::cos(a) * r};
      std::optional<Vec3> s = mesh->SamplePosition(p, 0.5f);
      if (s && Flat(*s, p) < 0.3f && std::fabs(s->y - floorY) < 0.6f) reach->stands.push_back(*s);
    }
  // The nearest to where it stands first, after the walkable point nearest the target.
  if (reach->stands.size() > 1)
    std::sort(reach->stands.begin() + 1, reach->stands.end(),
              [&](Vec3 a, Vec3 b) { return glm::distance(a, feet) < glm::distance(b, feet); });
  reach_ = std::move(reach);
}

void BotBrain::Act(PlayerController& pc, float dt) {
  if (doing_ == Doing::Exploring) return Explore(pc, dt);
  if (doing_ == Doing::Riding && pc.locked) return Ride(pc);
  if (reach_) return ActReach(pc, dt);
}

void BotBrain::Explore(PlayerController& pc, float dt) {
  const NavMesh* mesh = world_.system<NavWorld>()->mesh();
  Vec3 feet = ScriptedInput::Feet(pc);
  for (size_t i = 0; i < waypoints_.size(); ++i)
    if (!visited_[i] && glm::distance(waypoints_[i], feet) < 2.0f) visited_[i] = true;
  if (roam_ && (!roam_->walking() || visited_[roamTarget_])) {
    visited_[roamTarget_] = true;
    roam_.reset();
  }
  if (!roam_) {
    if (std::all_of(visited_.begin(), visited_.end(), [](bool v) { return v; }))
      visited_.assign(waypoints_.size(), false);  // round again: items move
    // The nearest spot not yet seen, a floor away counting extra; away from the monster
    // when it was about.
    float best = 1e9f;
    bool fleeing = now_ - lastThreat_ < kCalmSeconds;
    for (size_t i = 0; i < waypoints_.size(); ++i) {
      if (visited_[i]) continue;
      Vec3 w = waypoints_[i];
      float cost = Flat(w, feet) + std::fabs(w.y - feet.y) * 4;
      if (fleeing && glm::distance(w, threatAt_) < glm::distance(feet, threatAt_)) cost += 50;
      if (cost < best) {
        best = cost;
        roamTarget_ = i;
      }
    }
    if (best >= 1e9f) return;
    // Only a way that gets there: a spot cut off for now (a jammed door) waits for the
    // next round.
    NavPath path = mesh->CalculatePath(feet, waypoints_[roamTarget_]);
    if (path.status != NavPathStatus::Complete) {
      visited_[roamTarget_] = true;
      StopThumbs();
      return;
    }
    roam_ = std::make_unique<WalkTo>(waypoints_[roamTarget_],
                                     std::min(kRoamLimit, path.Length() / kRoamPace + kRoamSpare));
    if (roam_->Start(*mesh, feet) != WalkTo::Outcome::Walking) {
      visited_[roamTarget_] = true;
      roam_.reset();
      StopThumbs();
      return;
    }
  }
  Walk(pc, *roam_, dt);
}

void BotBrain::ActReach(PlayerController& pc, float dt) {
  Reach& r = *reach_;
  Object* target = step_.target.get();
  auto giveUp = [&] {
    StopThumbs();
    if (target) resting_.emplace_back(ObjectRef(target), now_ + kGiveUpSeconds);
    reach_.reset();
    doing_ = Doing::Waiting;
  };
  auto nextStand = [&] {
    r.presses = 0;
    r.aim = 0;
    r.phase = Reach::Phase::Walking;
    if (r.fromHere) {
      r.fromHere = false;  // back on the way to the same stand
      return;
    }
    r.walk.reset();
    ++r.next;
  };
  if (!target || target->destroying() || Done(step_, pc)) {
    StopThumbs();
    // Said only when it was this bot's doing, not another player's seen here.
    bool own = r.presses > 0 || r.phase == Reach::Phase::Pouring;
    if (target && own && Done(step_, pc)) {
      if (step_.doing == Doing::Hiding) ++hidings_;
      Say(step_.what);
    }
    reach_.reset();
    doing_ = step_.doing == Doing::Riding && pc.locked   ? Doing::Riding
             : step_.doing == Doing::Hiding && pc.hiding ? Doing::Hidden
                                                         : Doing::Waiting;
    return;
  }
  if (step_.doing == Doing::Taking) {
    auto* base = target->GetComponent<TakeableBase>();
    if (base && base->carried()) return giveUp();  // somebody else was quicker
  }
  if (!step_.item.empty() && Held(pc) != step_.item) {
    reach_.reset();
    doing_ = Doing::Waiting;  // the tool went; plan again
    return;
  }
  r.elapsed += dt;
  if (r.next >= r.stands.size() || r.elapsed > kReachSeconds) return giveUp();
  CameraLook* look = Look(pc);
  auto* driver = pc.GetComponent<InteractMain>();
  if (!look || !driver) return giveUp();
  Vec3 centre = ScriptedInput::CentreOf(*target);
  const NavMesh* mesh = world_.system<NavWorld>()->mesh();
  Vec3 feet = ScriptedInput::Feet(pc);
  switch (r.phase) {
    case Reach::Phase::Walking: {
      if (!r.walk) {
        // The first walk crosses the building; the others go round the target.
        r.walk =
            std::make_unique<WalkTo>(r.stands[r.next], r.next == 0 ? kReachSeconds : kReachLimit);
        if (r.walk->Start(*mesh, feet) == WalkTo::Outcome::Unreachable) return nextStand();
      }
      bool inReach =
          glm::distance(look->transform()->position(), centre) <= driver->RaycastDistance - 0.1f;
      if (inReach && !r.triedOnTheWay) {
        // Already within reach on the way (or held up there): try from here first.
        r.triedOnTheWay = true;
        StopThumbs();
        ScriptedInput::AimAt(pc, *look, r.aims[r.aim]);
        r.phase = Reach::Phase::Aimed;
        r.fromHere = true;
        return;
      }
      if (r.walk->walking()) {
        Walk(pc, *r.walk, dt);
        if (r.walk->walking()) return;
      }
      StopThumbs();
      if (r.walk->outcome() != WalkTo::Outcome::Arrived ||
          glm::distance(look->transform()->position(), centre) > driver->RaycastDistance - 0.05f)
        return nextStand();
      ScriptedInput::AimAt(pc, *look, r.aims[r.aim]);
      r.phase = Reach::Phase::Aimed;
      return;
    }
    case Reach::Phase::Aimed:
      if (!AimRests(pc, *target)) {
        // Something in front of its middle (a plank across a chain): another point of it.
        if (++r.aim >= r.aims.size()) return nextStand();
        ScriptedInput::AimAt(pc, *look, r.aims[r.aim]);
        return;
      }
      if (step_.doing == Doing::Pouring) {
        r.phase = Reach::Phase::Pouring;
        return;
      }
      Press("InteractButton");
      r.phase = Reach::Phase::Pressed;
      r.wait = kPressWait;
      ++r.presses;
      return;
    case Reach::Phase::Pressed:
      r.wait -= dt;
      if (r.wait > 0) return;
      if (r.presses >= kPresses) return nextStand();
      ScriptedInput::AimAt(pc, *look, r.aims[r.aim]);
      r.phase = Reach::Phase::Aimed;
      return;
    case Reach::Phase::Pouring:
      // It pours while the aim rests on the drum.
      ScriptedInput::AimAt(pc, *look, r.aims[r.aim]);
      if (!AimRests(pc, *target)) return nextStand();
      return;
  }
}

void BotBrain::Ride(PlayerController& pc) {
  (void)pc;
  auto* bike = Live(Scene().bike);
  if (!bike) return;
  if (Text* error = bike->errorText.get(); error && error->object()->activeInHierarchy()) {
    // Something is missing after all: off again, and the bike rests a while.
    if (Button* off = bike->GetOutButton.get()) Press(off->object()->name());
    resting_.emplace_back(ObjectRef(bike->object()), now_ + kGiveUpSeconds);
    doing_ = Doing::Waiting;
    return;
  }
  if (rideStage_ < 2 && Shown(bike->gasButton)) {
    Press(bike->gasButton.get()->name());
    Say("rides the bike out");
    rideStage_ = 2;
  } else if (rideStage_ < 1 && Shown(bike->driveButton)) {
    Press(bike->driveButton.get()->name());
    Say("starts the bike's engine");
    rideStage_ = 1;
  }
}

bool BotBrain::AimRests(PlayerController& pc, Object& target) const {
  CameraLook* look = Look(pc);
  auto* driver = pc.GetComponent<InteractMain>();
  if (!look || !driver) return false;
  Transform* eye = look->transform();
  RaycastHit hit;
  return Physics::Raycast(eye->position(), eye->forward(), hit, driver->RaycastDistance,
                          driver->Mask) &&
         hit.collider && hit.collider->object() == &target;
}

void BotBrain::Walk(PlayerController& pc, WalkTo& walk, float dt) {
  const NavMesh* mesh = world_.system<NavWorld>()->mesh();
  Vec3 feet = ScriptedInput::Feet(pc);
  WalkTo::Controls controls = walk.Steer(*mesh, feet, ScriptedInput::YawOf(*pc.transform()), dt);
  ScriptedCommand stick;
  stick.kind = ScriptedCommand::Kind::Joystick;
  // Held up by something the way does not know (a chair): a step back and aside.
  stick.value = now_ < sidestepUntil_ ? sidestep_ : controls.stick;
  hands_.RunNow(stick);
  CameraLook* look = Look(pc);
  // The look area turns the body by a fixed angle per inch, a frame later.
  if (look && look->DegreesPerInch() > 0 && controls.turn != 0 && now_ >= sidestepUntil_) {
    ScriptedCommand drag;
    drag.kind = ScriptedCommand::Kind::Look;
    drag.value = {controls.turn / look->DegreesPerInch(), 0};
    hands_.RunNow(drag);
  }
  OpenWhatHoldsUp(pc, feet, dt);
}

void BotBrain::OpenWhatHoldsUp(PlayerController& pc, Vec3 feet, float dt) {
  auto* driver = pc.GetComponent<InteractMain>();
  CameraLook* look = Look(pc);
  if (!driver || !look) return;
  if (aimedToOpen_) {
    aimedToOpen_ = false;
    Press("InteractButton");
    return;
  }
  sinceCheckpoint_ += dt;
  sinceUse_ += dt;
  if (sinceCheckpoint_ < kStuckSeconds) return;
  bool stuck = Flat(feet, checkpoint_) < kStuckDistance;
  checkpoint_ = feet;
  sinceCheckpoint_ = 0;
  if (!stuck) {
    stuckChecks_ = 0;
    trail_.push_back(feet);
    if (trail_.size() > kTrailLength) trail_.erase(trail_.begin());
  } else if (++stuckChecks_ >= kBackOutChecks) {
    stuckChecks_ = 0;
    // The latest spot of its way in far enough back, straight there for a while; the
    // body keeps its heading meanwhile, so the stick is set once.
    for (size_t i = trail_.size(); i-- > 0;) {
      if (Flat(trail_[i], feet) < kBackOutDistance) continue;
      Vec3 way = trail_[i] - feet;
      float error =
          (std::atan2(way.x, way.z) * math::kRad2Deg - ScriptedInput::YawOf(*pc.transform())) *
          math::kDeg2Rad;
      sidestep_ = {std::sin(error), std::cos(error)};
      sidestepUntil_ = now_ + kBackOutSeconds;
      trail_.resize(i);
      return;
    }
  }
  if (pc.crouch && !stuck && sinceUse_ >= kCrouchSeconds) {
    Press("CrouchButton");  // through the low spot: up again
    sinceUse_ = 0;
    return;
  }
  if (!stuck || sinceUse_ < kUseSeconds) return;
  sinceUse_ = 0;
  // A shut door across the way: the nearest door leaf ahead.
  Vec3 eye = look->transform()->position();
  Vec3 ahead = pc.transform()->forward();
  Object* best = nullptr;
  float bestDistance = driver->RaycastDistance;
  for (Collider* c : Physics::OverlapSphere(eye, driver->RaycastDistance, driver->Mask)) {
    Object* o = c->object();
    auto* door = o->GetComponent<Interactable>();
    if (!o->CompareTag("Interact") || !door || !door->UseHand() || door->open) continue;
    Vec3 d = ScriptedInput::CentreOf(*o) - eye;
    float distance = glm::length(d);
    if (distance < bestDistance && glm::dot(Vec3(d.x, 0, d.z), ahead) > 0) {
      best = o;
      bestDistance = distance;
    }
  }
  if (!best) {
    // Nothing to open: something low across the way (the slab over the stairs) that
    // a crouch gets under, else something in the way to step round.
    if (!pc.crouch) {
      Press("CrouchButton");
    } else {
      sidesteps_ = (sidesteps_ + 1) % 2;
      sidestep_ = {sidesteps_ ? 0.8f : -0.8f, -0.6f};
      sidestepUntil_ = now_ + 0.7;
    }
    return;
  }
  ScriptedInput::AimAt(pc, *look, ScriptedInput::CentreOf(*best));
  aimedToOpen_ = true;
}

void BotBrain::BuildWaypoints(const NavMesh& mesh, Vec3 feet) {
  const dtNavMeshQuery* query = mesh.query();
  const dtNavMesh* nav = query ? query->getAttachedNavMesh() : nullptr;
  if (!nav) return;
  std::vector<Vec3> centres;
  for (int t = 0; t < nav->getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav->getTile(t);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount == 0) continue;
      Vec3 sum{0};
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* v = &tile->verts[poly.verts[k] * 3];
        sum += Vec3(v[0], v[1], v[2]);
      }
      centres.push_back(sum / static_cast<float>(poly.vertCount));
    }
  }
  // Spread out: a centre joins when no spot so far is nearer than the spacing.
  for (Vec3 c : centres) {
    bool near = std::any_of(waypoints_.begin(), waypoints_.end(), [&](Vec3 w) {
      return Flat(w, c) < kWaypointSpacing && std::fabs(w.y - c.y) < 1.5f;
    });
    if (!near) waypoints_.push_back(c);
  }
  // Only the spots a walk from here reaches: the mesh also covers the yard round the
  // walls, which no door of the building leads to. Feet off the mesh keep them all.
  std::vector<Vec3> reached;
  for (Vec3 w : waypoints_)
    if (mesh.CalculatePath(feet, w).status == NavPathStatus::Complete) reached.push_back(w);
  if (!reached.empty()) waypoints_ = std::move(reached);
  visited_.assign(waypoints_.size(), false);
}

}  // namespace hollow
