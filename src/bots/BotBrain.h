#pragma once
// A bot player: plays its own client's character as a cautious player would, through
// the thumbs of scripted input (the movement stick, the look area, the screen's
// buttons). It explores the building room by room, noting the items it sees, works
// towards an escape (the bike: its parts mended, its tank filled, ridden with the key
// in hand; the main door: chains and planks cut, the generator started, opened), hides
// when it sees or hears the monster near and comes out once it has gone. It knows only
// what its own World shows: the escapes' usable objects, the items lying in sight,
// the monster's replicated body; it never reads the host's monster brain.
//
//   BotBrain::Attach(world, "Bot 2").SetOutput([](const std::string& line) { ... });

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "tools/WalkTo.h"

namespace hollow {

class Bike;
class CameraLook;
class FuelTank;
class Hideable;
class Interactable;
class MainDoor;
class NavMesh;
class PlayerController;
class ScriptedInput;
class TakeableBase;

class BotBrain : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Input;
  static constexpr float kHearDistance = 6;  ///< metres: the monster's steps through walls
  static constexpr float kSeeDistance = 14;  ///< metres: the monster in plain sight
  static constexpr float kCalmSeconds = 8;   ///< nothing seen or heard this long: come out
  /// Hidden this long, it comes out even with the monster about: one waiting outside
  /// would otherwise hold the day (and the match) for ever.
  static constexpr float kMostHideSeconds = 45;
  static constexpr float kItemSight = 9;  ///< metres: an item this near in sight is noted
  static constexpr float kWaypointSpacing = 3.5f;
  /// A target that cannot be reached rests this long.
  static constexpr float kGiveUpSeconds = 20;
  static constexpr float kHideWalk = 40;  ///< metres of walking to a hiding place at most

  /// What the bot is about.
  enum class Doing : uint8_t { Waiting, Exploring, Taking, Using, Pouring, Riding, Hiding, Hidden };

  /// Adds the brain (and the scripted thumbs it plays with) to `world`, which from then
  /// on is neither drawn nor heard.
  static BotBrain& Attach(World& world, std::string name);

  BotBrain(World& world, ScriptedInput& hands, std::string name);
  ~BotBrain() override;

  /// Where the lines of its escape steps and hidings go ("Bot 2 took the Key").
  void SetOutput(std::function<void(const std::string&)> output) { output_ = std::move(output); }

  /// Which escape it works on first while both have something to do (bots of one
  /// room share the work out); the main door unless set.
  void PreferBike(bool bike) { preferBike_ = bike; }

  void LateFrame() override;

  Doing doing() const { return doing_; }
  static const char* DoingName(Doing doing);
  const std::string& name() const { return name_; }
  /// Times it went into a hiding place.
  int hidings() const { return hidings_; }
  /// The monster was seen or heard near at the last look round.
  bool threatened() const { return threatened_; }
  /// What it is about and where, for telling why a match did not end: "exploring at
  /// (1.0, 0.1, -3.2)", "using Chain3 with the Cutters at ...", "without a character".
  std::string Status() const;

 private:
  struct Reach;
  struct Step {
    Doing doing = Doing::Waiting;
    ObjectRef target;  // the thing to take, use, pour from or hide in
    std::string item;  // the item to hold while using it; empty: a free hand will do
    std::string what;  // said when it is done
  };

  /// What of the escapes and hiding places the scene holds, as a player knows them.
  struct Things {
    ObjectRef monster;  // its replicated body
    Ref<MainDoor> door;
    Ref<Bike> bike;
    std::vector<Ref<TakeableBase>> items;
    std::vector<Ref<Interactable>> usables;
    std::vector<Ref<Hideable>> places;
    std::vector<Ref<FuelTank>> drums;
  };
  /// The scene's things, listed again every second: a walk over the whole scene per
  /// look or choice would cost more than the rest of the bot.
  const Things& Scene() const;
  static void List(const Object& o, Things& out);
  CameraLook* Look(PlayerController& pc) const;

  void Perceive(PlayerController& pc);
  void NoteItems(Vec3 eye);
  bool InSight(Vec3 eye, Object& o, float distance) const;
  Step Plan(PlayerController& pc);
  std::vector<Step> DoorSteps() const;
  std::vector<Step> BikeSteps() const;
  /// The step to take first for `steps`: its item taken when it needs one.
  std::optional<Step> NextOf(const std::vector<Step>& steps, PlayerController& pc) const;
  std::optional<Step> HidingStep(PlayerController& pc) const;
  Object* KnownItem(const std::string& name, Vec3 from) const;
  std::string Held(PlayerController& pc) const;
  bool Done(const Step& step, PlayerController& pc) const;
  bool Resting(Object* target) const;

  void Begin(Step step, PlayerController& pc);
  void Act(PlayerController& pc, float dt);
  void Explore(PlayerController& pc, float dt);
  void ActReach(PlayerController& pc, float dt);
  void Ride(PlayerController& pc);
  void Walk(PlayerController& pc, WalkTo& walk, float dt);
  void OpenWhatHoldsUp(PlayerController& pc, Vec3 feet, float dt);
  bool AimRests(PlayerController& pc, Object& target) const;
  void StopThumbs();
  void Press(const std::string& button);
  void Say(const std::string& what);
  void BuildWaypoints(const NavMesh& mesh, Vec3 feet);
  void NewCharacter();

  World& world_;
  ScriptedInput& hands_;
  std::string name_;
  std::function<void(const std::string&)> output_;
  ObjectRef character_;  // the character being played; a new one each day
  Doing doing_ = Doing::Waiting;
  Step step_;
  std::unique_ptr<Reach> reach_;
  std::unique_ptr<WalkTo> roam_;  // the walk to the next waypoint
  size_t roamTarget_ = 0;
  std::vector<Vec3> waypoints_;  // spots spread over the walkable floor
  std::vector<bool> visited_;
  mutable Things things_;
  mutable double listedAt_ = -1e9;                     // when things_ was listed
  mutable Ref<CameraLook> look_;                       // the character's camera
  std::vector<ObjectRef> seenItems_;                   // items noted lying somewhere
  std::vector<std::pair<ObjectRef, double>> resting_;  // targets given up on, until when
  double now_ = 0;
  float sinceLook_ = 0;
  float searchIn_ = 0;       // seconds until the next search for a character
  double hiddenSince_ = -1;  // when it last went into a hiding place; -1: not hidden
  double noHideUntil_ = -1;  // out of a hiding place with the monster about: not back in yet
  float sinceThink_ = 0;
  double lastThreat_ = -1e9;
  double lastPress_ = -1e9;  // the get-out button
  bool threatened_ = false;
  Vec3 threatAt_{0};
  int hidings_ = 0;
  // Held up while walking: where the feet were a while ago.
  Vec3 checkpoint_{0};
  float sinceCheckpoint_ = 0;
  float sinceUse_ = 10;
  bool aimedToOpen_ = false;
  Vec2 sidestep_{0, 0};  // the stick while stepping round what holds it up
  double sidestepUntil_ = 0;
  int sidesteps_ = 0;
  // Wedged where the way is narrower than the body (the mesh is baked for the slimmer
  // monster): out again the way it came.
  std::vector<Vec3> trail_;  // the feet at its last checkpoints that moved, newest last
  int stuckChecks_ = 0;      // checkpoints in a row without moving
  bool preferBike_ = false;
  int rideStage_ = 0;  // 1 the engine started, 2 the gas pressed
};

}  // namespace hollow
