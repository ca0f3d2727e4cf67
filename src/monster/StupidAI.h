#pragma once
// The monster's brain. The host's copy runs it: every frame it targets the closest
// known player, advances its states, walks to a hiding place it saw somebody slip
// into, and looks ahead and behind. Every other client's copy only starts, kills
// its own player on contact and hears the hide reports; there CustomTransformView
// moves the monster where the host has it.
//
// States and their pauses:
//   Patrol       walk speed to a patrol point; reached: Wait, next point in sleepTime
//   Wait         at a reached point, or 2 s at a closed door before using it
//   Chase        run speed after the target; out of sight chaseTimeAfterLoosingSight
//   GoingToHide  to the exit point of the hiding place the chased player entered
//   Waiting      5 s after a hider was lost or killed, then Patrol
// A contact locks the host's brain for 3 s.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "monster/DifficultySetting.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetCallbacks.h"

namespace hollow {

class PlayerController;
class Interactable;

enum class AIState : int32_t { Patrol = 0, Wait = 1, GoingToHide = 2, Chase = 3, Waiting = 4 };

class StupidAI : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(StupidAI, Behaviour)

 public:
  /// The monster of the current scene: the latest one created.
  static inline PerWorld<StupidAI> instance;

  static constexpr float kDoorRayLength = 2;     ///< a door this close ahead stops the monster
  static constexpr float kDoorWaitSeconds = 2;   ///< the pause before using a closed door
  static constexpr float kLockSeconds = 3;       ///< the brain's pause after a kill
  static constexpr float kStandBySeconds = 5;    ///< Waiting, before patrolling again
  static constexpr float kHideKillDistance = 6;  ///< to the hiding place's exit point

  DifficultyLevel difficultyLevel = DifficultyLevel::Easy;
  std::vector<DifficultySetting> easySettings;
  std::vector<DifficultySetting> mediumSettings;
  std::vector<DifficultySetting> hardSettings;
  std::map<std::string, float> currentSettings;
  float ChaseRemainingTime = 0;
  AIState aiState = AIState::Patrol;
  Ref<NavMeshAgent> navMeshAgent;
  std::vector<ObjectRef> players;  ///< every player that entered the trigger volume; never shrinks
  ObjectRef targetPlayer;          ///< the closest known player, each host frame
  float aiWalkSpeed = 1.5f;
  float aiRunSpeed = 3.5f;
  float aiRotationSpeed = 120;
  float chaseTimeAfterLoosingSight = 3;
  Ref<AudioSource> audioSource;
  std::vector<std::string> footstepClips;
  float sleepTime = 2;
  float checkDistance = 0.05f;
  int32_t PastPointCount = 3;
  std::vector<Ref<Transform>> points;
  std::vector<Ref<Transform>> availablePoints;
  std::vector<Ref<Transform>> unavailablePoints;  ///< recently used, oldest first
  float visionRadius = 10;
  float visionAngle = 90;  ///< full width of the cone, degrees
  float behindWalkVisionDistance = 2;
  float behindRunVisionDistance = 5;
  SceneEvent onPlayerInSight;
  SceneEvent onPlayerOutOfSight;
  float hearingRadius = 10;
  SceneEvent onHeardSound;
  Ref<Animator> animator;
  std::string walkAnimationBool = "Walk";
  std::string runAnimationBool = "Run";
  std::string turnLeftAnimationBool = "TurnLeft";
  std::string turnRightAnimationBool = "TurnRight";
  bool locked = false;
  Ref<PlayerController> playerController;  ///< the tracked player's, filled once
  bool isMaster = false;
  int32_t doorLayer = 1;  ///< layer mask of the doors
  bool drawGizmos = false;
  Vec3 targetPosition{0};

  // ---- lifecycle
  /// Every client, when the spawner names this monster: its patrol points, and on
  /// the host its host flag.
  void Initialize(std::vector<Ref<Transform>> patrolPoints);
  /// Host: the state logic, the going-to-hide step and the checks of one frame.
  void Tick(float deltaTime);

  // ---- perception
  /// The closest known player that still exists; none when there is none.
  Object* GetClosestPlayer() const;
  /// In the cone (strictly inside half of visionAngle) and first on the eye ray.
  bool IsPlayerInSight(Object* player) const;
  /// The sight check of one host frame.
  void FieldOfView(float deltaTime);
  /// The behind-the-back check of one host frame.
  void BackVision();
  /// Host: a sound at `position`; heard under hearingRadius unless chasing.
  void OnHeardSound(Vec3 position);
  /// Every client: a player slipped into a hiding place whose exit point is `exit`.
  void OnPlayerHide(PlayerController* controller, Vec3 exit);

  // ---- navigation and doors
  /// Picks and heads for the next patrol point, away from the recent ones.
  void SetNextDestination();
  void HandleGoingToHide();
  /// A door within kDoorRayLength straight ahead, one unit above the origin: the
  /// Interactable on the collider's object.
  bool IsDoorInFront(Interactable*& door) const;
  /// Stops, waits, uses the door, and goes on as before.
  Routine HandleDoorInteraction(Ref<Interactable> door);
  /// Animation event of the walk and run clips.
  void PlayFootstepSound();

  // ---- kills
  /// Kills `player` if this client owns it (death kind 1) and locks for kLockSeconds.
  void Kill(Object* player);
  /// Host to every client: the character of view `viewId` was caught in its hiding
  /// place; the client that owns it kills it there (death kind 1).
  void KillHider(int32_t viewId);
  Routine LockWaitTime(float seconds);
  Routine WaitAndPatrol();

  // ---- difficulty
  void GetGamemode();
  void ApplyDifficultySettings();
  /// Writes currentSettings into the float, int and bool fields of the same name.
  void UseCurrentSettings();

  /// This client became the host: the brain goes on from the local copy, patrolling
  /// from where the copy stands, with its known players empty as the copy's are.
  void TakeOver();

  // NetCallbacks
  void OnMasterClientSwitched(int32_t newMaster) override;

  void OnTriggerEnter(Collider* other) override;
  void OnCollisionEnter(const Collision& collision) override;
  /// Every client: `other` touched the monster (a collision, or its EnemyTouch).
  void OnContact(Object* other);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// Death kind 1 of this client's own `player`.
  void Die(Object* player);
  void HandleStateLogic();
  /// Every client: the local player's m_enemySeePlayer from this copy's sight test.
  void WatchLocalPlayer();
  void UpdateAnimation();
  void StartChase();

  std::minstd_rand random_{World::DrawSeed()};
  ObjectRef followed_;  // the player the chase last headed for
  Vec3 lastPosition_{0};
  bool hasLastPosition_ = false;
  float walked_ = 0;  // metres since the last footstep
};

}  // namespace hollow
