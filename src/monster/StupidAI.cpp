/*
 * Drives a monster as a state machine on top of a navigation agent. Each frame a copy updates its
 * animation, footsteps and the local player's "seen" flag; where isMaster is set and locked is
 * not, Tick then refreshes targetPlayer, acts on aiState and lets the perception checks change it.
 * Sound, hide and contact reports arrive outside that frame step and write the same state. Pauses
 * run as named invokes or coroutines, so aiState may have changed by the time one ends. Start has
 * to tune the fields before it copies the speeds to the agent.
 */
#include "monster/StupidAI.h"

#include <cmath>
#include <limits>

#include "interaction/Interactable.h"
#include "monster/MonsterSenses.h"
#include "platform/engine/TypeInfo.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "player/PlayerVisual.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"

namespace hollow {

namespace {
constexpr const char* kPlayerTag = "Player";
constexpr float kStride = 0.9f;   // metres of travel per footstep
constexpr float kTurnAngle = 55;  // degrees off the facing that count as a turn
}  // namespace

// The field names double as tuning keys: UseCurrentSettings looks each one up in currentSettings,
// so renaming a string here detaches the difficulty entries that use it.
HOLLOW_TYPE(StupidAI) {
  t.Field("difficultyLevel", &StupidAI::difficultyLevel)
      .Field("easySettings", &StupidAI::easySettings)
      .Field("mediumSettings", &StupidAI::mediumSettings)
      .Field("hardSettings", &StupidAI::hardSettings)
      .Field("ChaseRemainingTime", &StupidAI::ChaseRemainingTime)
      .Field("aiState", &StupidAI::aiState)
      .Field("navMeshAgent", &StupidAI::navMeshAgent)
      .Field("players", &StupidAI::players)
      .Field("targetPlayer", &StupidAI::targetPlayer)
      .Field("aiWalkSpeed", &StupidAI::aiWalkSpeed)
      .Field("aiRunSpeed", &StupidAI::aiRunSpeed)
      .Field("aiRotationSpeed", &StupidAI::aiRotationSpeed)
      .Field("chaseTimeAfterLoosingSight", &StupidAI::chaseTimeAfterLoosingSight)
      .Field("audioSource", &StupidAI::audioSource)
      .Field("footstepClips", &StupidAI::footstepClips)
      .Field("sleepTime", &StupidAI::sleepTime)
      .Field("checkDistance", &StupidAI::checkDistance)
      .Field("PastPointCount", &StupidAI::PastPointCount)
      .Field("points", &StupidAI::points)
      .Field("availablePoints", &StupidAI::availablePoints)
      .Field("unavailablePoints", &StupidAI::unavailablePoints)
      .Field("visionRadius", &StupidAI::visionRadius)
      .Field("visionAngle", &StupidAI::visionAngle)
      .Field("behindWalkVisionDistance", &StupidAI::behindWalkVisionDistance)
      .Field("behindRunVisionDistance", &StupidAI::behindRunVisionDistance)
      .Field("onPlayerInSight", &StupidAI::onPlayerInSight)
      .Field("onPlayerOutOfSight", &StupidAI::onPlayerOutOfSight)
      .Field("hearingRadius", &StupidAI::hearingRadius)
      .Field("onHeardSound", &StupidAI::onHeardSound)
      .Field("animator", &StupidAI::animator)
      .Field("walkAnimationBool", &StupidAI::walkAnimationBool)
      .Field("runAnimationBool", &StupidAI::runAnimationBool)
      .Field("turnLeftAnimationBool", &StupidAI::turnLeftAnimationBool)
      .Field("turnRightAnimationBool", &StupidAI::turnRightAnimationBool)
      .Field("locked", &StupidAI::locked)
      .Field("playerController", &StupidAI::playerController)
      .Field("isMaster", &StupidAI::isMaster)
      .Field("doorLayer", &StupidAI::doorLayer)
      .Field("drawGizmos", &StupidAI::drawGizmos)
      .Field("targetPosition", &StupidAI::targetPosition)
      .Operation("Initialize", &StupidAI::Initialize)
      .Operation("OnHeardSound", &StupidAI::OnHeardSound)
      .Operation("SetNextDestination", &StupidAI::SetNextDestination)
      .Operation("PlayFootstepSound", &StupidAI::PlayFootstepSound)
      .Operation("UseCurrentSettings", &StupidAI::UseCurrentSettings)
      .Rpc(session::rpc::KillHider.data(), &StupidAI::KillHider, RpcSender::Master);
}

// ---- lifecycle

void StupidAI::Awake() {
  instance = this;
  // The world reports sounds and hiders to the latest monster.
  MonsterSenses& senses = MonsterSenses::Of(*world());
  // The listeners hold a Ref rather than a bare `this`, so a report that comes after this monster
  // is gone finds null and does nothing.
  Ref<StupidAI> self(this);
  senses.onHeardSound = [self](Vec3 position) {
    if (StupidAI* ai = self.get()) ai->OnHeardSound(position);
  };
  senses.onPlayerHide = [self](PlayerController& controller, Vec3 exit) {
    if (StupidAI* ai = self.get()) ai->OnPlayerHide(&controller, exit);
  };
}

void StupidAI::OnDestroy() {
  // Only the latest monster may clear the hook. If an older one did so while going, it would wipe
  // the listeners its successor set in Awake and leave that one deaf.
  StupidAI* latest = instance;
  if (latest && latest != this) return;  // a newer monster listens now
  MonsterSenses& senses = MonsterSenses::Of(*world());
  senses.onHeardSound = nullptr;
  senses.onPlayerHide = nullptr;
}

void StupidAI::Initialize(std::vector<Ref<Transform>> patrolPoints) {
  points = std::move(patrolPoints);
  // Copied from points, because patrolPoints has already been moved from. Picks consume
  // availablePoints, while points keeps the full set.
  availablePoints = points;
  if (net::NetClient::Of(*world()).isMasterClient()) isMaster = true;
}

// Runs on every client. The order matters: the game mode chooses the difficulty, the difficulty
// fills currentSettings, and those values must be in the fields before the agent receives its
// speeds.
void StupidAI::Start() {
  GetGamemode();
  ApplyDifficultySettings();
  UseCurrentSettings();
  if (NavMeshAgent* agent = navMeshAgent.get()) {
    agent->speed = aiWalkSpeed;
    agent->angularSpeed = aiRotationSpeed;
  } else {
    log().Error(describe() + ": no navMeshAgent; the monster cannot move");
  }
  animator = GetComponent<Animator>();
  unavailablePoints.clear();
  playerController = nullptr;
  SetNextDestination();
}

void StupidAI::OnMasterClientSwitched(int32_t) {
  // A copy that already leads keeps its state; only one that has just gained the role goes through
  // TakeOver.
  if (isMaster || !net::NetClient::Of(*world()).isMasterClient()) return;
  isMaster = true;
  TakeOver();
}

void StupidAI::TakeOver() {
  // The copy went where the old host's stream put it: every warp dropped its path, so
  // it has nothing left to arrive at and would wait for a patrol point for ever.
  CancelInvoke("SetNextDestination");
  // Set before the pick, because SetNextDestination returns at once while the state is Chase.
  aiState = AIState::Patrol;
  SetNextDestination();
}

void StupidAI::Update() {
  UpdateAnimation();
  WatchLocalPlayer();
  // Everything above this line runs on every copy; the decisions below are the host's, and a
  // locked brain skips them until LockWaitTime ends.
  if (!isMaster || locked) return;
  Tick(time().deltaTime);
}

void StupidAI::Tick(float deltaTime) {
  // The target is refreshed first because the steps below all work from it. FieldOfView comes
  // after the movement steps, so a target in sight turns whatever state they left into Chase.
  targetPlayer = GetClosestPlayer();
  HandleStateLogic();
  HandleGoingToHide();
  if (targetPlayer) {
    FieldOfView(deltaTime);
    BackVision();
  }
}

void StupidAI::HandleStateLogic() {
  // In Wait, GoingToHide and Waiting nothing happens here, so doors are handled only while
  // patrolling or chasing.
  if (aiState != AIState::Patrol && aiState != AIState::Chase) return;
  NavMeshAgent* agent = navMeshAgent.get();
  if (!agent) return;
  Interactable* door = nullptr;
  // An open door ahead holds nothing up: a monster that came to rest facing one would
  // never count its destination as reached, and would stand there for the rest of the day.
  if (IsDoorInFront(door) && !door->open) {
    StartRoutine(HandleDoorInteraction(Ref<Interactable>(door)));
    return;
  }
  if (aiState == AIState::Patrol) {
    // Checking pathPending first keeps a destination that was only just set from being judged
    // reached before its path exists. Moving to Wait makes this branch fire once, so a single pick
    // is scheduled per arrival.
    if (!agent->pathPending() && agent->remainingDistance() < checkDistance) {
      aiState = AIState::Wait;
      Invoke("SetNextDestination", sleepTime);
    }
  } else if (Object* target = targetPlayer.get()) {
    // Once per followed player rather than every frame: the log stays readable.
    if (!(followed_ == targetPlayer)) {
      log().Info("Target takip");
      followed_ = targetPlayer;
    }
    // The destination follows the target's real position on each chase frame, even while it is out
    // of sight and ChaseRemainingTime runs down.
    agent->SetDestination(target->transform()->position());
  }
}

void StupidAI::UpdateAnimation() {
  Transform* self = transform();
  Vec3 position = self->position();
  float dt = time().deltaTime;
  Vec3 velocity = navMeshAgent ? navMeshAgent->velocity() : Vec3(0);
  // A copy moved by the host's stream walks as far as it is carried.
  if (hasLastPosition_ && dt > 0 && math::Magnitude(velocity) < 0.01f)
    velocity = (position - lastPosition_) / dt;
  // Only horizontal travel counts towards a step. The factor is 0 on the first frame, when
  // lastPosition_ is not yet a real position and the difference would be a false jump.
  walked_ += math::Magnitude(Vec3(position.x - lastPosition_.x, 0, position.z - lastPosition_.z)) *
             (hasLastPosition_ ? 1.0f : 0.0f);
  lastPosition_ = position;
  hasLastPosition_ = true;
  if (walked_ >= kStride) {
    walked_ = 0;
    PlayFootstepSound();
  }
  Animator* anim = animator.get();
  if (!anim) return;
  Vec3 flat(velocity.x, 0, velocity.z);
  float speed = math::Magnitude(flat);
  // The threshold lies midway between the two speeds: with 1.5 and 3.5 it is 2.5, so a speed of 2
  // walks and 3 runs. Walk and run are never both set.
  bool running = speed > (aiWalkSpeed + aiRunSpeed) * 0.5f;
  anim->SetBool(runAnimationBool, running);
  anim->SetBool(walkAnimationBool, speed > 0.1f && !running);
  float angle = 0;
  if (speed > 0.1f) {
    Vec3 forward = self->forward();
    angle = math::Angle(Vec3(forward.x, 0, forward.z), flat);
    // math::Angle has no sign, so the cross product supplies the side. Facing +z and moving along
    // +x gives a y of +1 and an angle of +90, which passes 55 and sets the right turn; moving
    // along -x gives -90 and the left turn.
    if (glm::cross(forward, flat).y < 0) angle = -angle;
  }
  anim->SetBool(turnLeftAnimationBool, angle < -kTurnAngle);
  anim->SetBool(turnRightAnimationBool, angle > kTurnAngle);
}

// ---- perception

void StupidAI::WatchLocalPlayer() {
  // Without a director or a current character there is nobody to inform, and the flag is left as
  // it was.
  PlayerManager* director = PlayerManager::instance;
  PlayerController* local = director ? director->CurrentPlayerController.get() : nullptr;
  if (!local) return;
  // The breathing quickens while this client's monster copy has its player in sight.
  bool seen =
      math::Distance(transform()->position(), local->transform()->position()) < visionRadius &&
      IsPlayerInSight(local->object());
  local->m_enemySeePlayer = seen;
}

Object* StupidAI::GetClosestPlayer() const {
  float best = std::numeric_limits<float>::infinity();
  Object* result = nullptr;
  Vec3 self = transform()->position();
  for (const ObjectRef& entry : players) {
    Object* player = entry.get();
    // players keeps references to characters that no longer exist, so dead entries are skipped
    // here.
    if (!player) continue;
    float d = math::Distance(self, player->transform()->position());
    // The strict comparison lets the earlier entry win a tie.
    if (d < best) {
      best = d;
      result = player;
    }
  }
  return result;
}

bool StupidAI::IsPlayerInSight(Object* player) const {
  if (!player) return false;
  Transform* self = transform();
  Vec3 d = player->transform()->position() - self->position();
  // visionAngle is the full cone, so 90 accepts less than 45 degrees to either side; exactly 45 is
  // out.
  if (!(math::Angle(d, self->forward()) < visionAngle * 0.5f)) return false;
  RaycastHit hit;
  // The direction is taken between the two origins but the ray starts one up vector higher, so it
  // runs parallel to that line. visionRadius is its length and therefore the range of sight.
  if (!Physics::Raycast(self->position() + self->up(), math::Normalized(d), hit, visionRadius,
                        Physics::kDefaultRaycastLayers))
    return false;
  // The first collider hit must sit on the player's own object. A wall in between, or a collider
  // on a child object, counts as not seen.
  return hit.collider && hit.collider->object() == player;
}

void StupidAI::FieldOfView(float deltaTime) {
  if (IsPlayerInSight(targetPlayer.get())) {
    // The event is raised only on the change into Chase, while the speed and the countdown are
    // renewed on every frame of sight.
    if (aiState != AIState::Chase) onPlayerInSight.Invoke();
    aiState = AIState::Chase;
    if (navMeshAgent) navMeshAgent->speed = aiRunSpeed;
    ChaseRemainingTime = chaseTimeAfterLoosingSight;
  } else if (aiState == AIState::Chase) {
    // With the default of 3 the chase outlasts the last sighting by about three seconds; any new
    // sighting refills the countdown above.
    if (ChaseRemainingTime > 0) {
      ChaseRemainingTime -= deltaTime;
    } else {
      onPlayerOutOfSight.Invoke();
      // The state must leave Chase before the pick, since SetNextDestination refuses to act during
      // a chase.
      aiState = AIState::Patrol;
      SetNextDestination();
    }
  }
}

void StupidAI::BackVision() {
  Object* target = targetPlayer.get();
  if (!target) return;
  // The tracked player is the current target: the flags read are those of the player
  // whose distance is measured, and a chase follows whoever is closest.
  if (auto* controller = target->GetComponent<PlayerController>()) playerController = controller;
  if (aiState == AIState::Chase) return;
  PlayerController* tracked = playerController.get();
  // A target without a PlayerController leaves the previous one in place; comparing the objects
  // stops that player's flags from being used with this target's distance.
  if (!tracked || tracked->object() != target || tracked->hiding) return;
  float distance = math::Distance(transform()->position(), target->transform()->position());
  // With the defaults, a runner 4 units away is sensed and a walker at the same distance is not,
  // because walking carries only 2. Facing and walls play no part.
  bool sensed = (tracked->m_running && distance < behindRunVisionDistance) ||
                (tracked->playerMoving && distance < behindWalkVisionDistance);
  if (!sensed) return;
  aiState = AIState::Chase;
  if (NavMeshAgent* agent = navMeshAgent.get()) {
    agent->SetDestination(target->transform()->position());
    agent->speed = aiRunSpeed;
  }
  ChaseRemainingTime = chaseTimeAfterLoosingSight;
}

void StupidAI::OnHeardSound(Vec3 position) {
  if (aiState == AIState::Chase) return;
  // The limit itself is out of earshot, and the negated comparison also turns away a NaN distance.
  if (!(math::Distance(transform()->position(), position) < hearingRadius)) return;
  CancelInvoke("SetNextDestination");
  if (NavMeshAgent* agent = navMeshAgent.get()) {
    agent->SetDestination(position);
    agent->speed = aiRunSpeed;
  }
  onHeardSound.Invoke();
}

void StupidAI::OnPlayerHide(PlayerController* controller, Vec3 exit) {
  // playerController is filled by BackVision, which runs only under Tick, so a copy that has never
  // led holds null and stops here. The null test on `controller` keeps two nulls from matching.
  if (!controller || controller != playerController.get() || aiState != AIState::Chase) return;
  // This test relies on the report coming before the player is moved: the ray still has to find
  // the character where it stood. Seen going in, the hider is pursued to the exit; unseen, it is
  // lost.
  if (IsPlayerInSight(targetPlayer.get())) {
    targetPosition = exit;
    aiState = AIState::GoingToHide;
  } else {
    aiState = AIState::Waiting;
    StartRoutine(WaitAndPatrol());
  }
}

// ---- navigation and doors

void StupidAI::SetNextDestination() {
  // A pick scheduled during Wait can fire after a chase has begun; returning here keeps it from
  // replacing the chase's destination and speed.
  if (aiState == AIState::Chase) return;
  if (availablePoints.empty()) {
    log().Warning(describe() + ": no patrol point to pick (" + std::to_string(points.size()) +
                  " points, PastPointCount " + std::to_string(PastPointCount) + ")");
    return;
  }
  // The bounds are inclusive, and the empty check above keeps size() - 1 from wrapping round.
  std::uniform_int_distribution<size_t> pick(0, availablePoints.size() - 1);
  size_t index = pick(random_);
  Ref<Transform> point = availablePoints[index];
  if (NavMeshAgent* agent = navMeshAgent.get()) {
    // A point that no longer exists sets no destination but still moves through the two lists like
    // the others.
    if (point) agent->SetDestination(point->position());
    agent->speed = aiWalkSpeed;
  }
  availablePoints.erase(availablePoints.begin() + static_cast<std::ptrdiff_t>(index));
  unavailablePoints.push_back(point);
  // The used points form a queue of at most PastPointCount. With 3 and five points, the first
  // three picks leave two available; the fourth takes one and returns the oldest, so later picks
  // choose between two. There must be more points than PastPointCount, or the choices run out.
  if (static_cast<int64_t>(unavailablePoints.size()) > PastPointCount) {
    availablePoints.push_back(unavailablePoints.front());
    unavailablePoints.erase(unavailablePoints.begin());
  }
  aiState = AIState::Patrol;
}

void StupidAI::HandleGoingToHide() {
  if (aiState != AIState::GoingToHide) return;
  if (navMeshAgent) navMeshAgent->SetDestination(targetPosition);
  // Measured in a straight line to the exit point, not to the hider, so the monster need not
  // arrive: it acts as soon as it is less than 6 away.
  if (!(math::Distance(transform()->position(), targetPosition) < kHideKillDistance)) return;
  if (PlayerController* tracked = playerController.get()) {
    Object* hider = tracked->object();
    // This carries out the death only when the hider belongs to this client; otherwise the call
    // below passes it on to the owner.
    Kill(hider);
    // A guest's hider is only a copy here: its own client carries out the death.
    auto* hiderView = hider->GetComponent<net::NetView>();
    auto* view = GetComponent<net::NetView>();
    // The call reaches every client, this one included, and KillHider drops it wherever the view
    // is not owned. A hider owned here is left out, as Kill has already dealt with it.
    if (hiderView && !hiderView->isMine() && view && view->viewId > 0)
      view->RPC(session::rpc::KillHider, net::RpcTarget::All, hiderView->viewId);
  }
  // Leaving GoingToHide keeps the next frame from catching the same hider again.
  aiState = AIState::Waiting;
  StartRoutine(WaitAndPatrol());
}

bool StupidAI::IsDoorInFront(Interactable*& door) const {
  // Cleared first, so the caller gets null on each path that returns false.
  door = nullptr;
  Transform* self = transform();
  RaycastHit hit;
  if (!Physics::Raycast(self->position() + math::Up(), self->forward(), hit, kDoorRayLength,
                        doorLayer))
    return false;
  if (!hit.collider) return false;
  door = hit.collider->object()->GetComponent<Interactable>();
  return door != nullptr;
}

// The Ref is taken by value so that the coroutine owns its copy across the pause; the door may be
// gone when it resumes.
Routine StupidAI::HandleDoorInteraction(Ref<Interactable> door) {
  NavMeshAgent* agent = navMeshAgent.get();
  // State and destination are recorded before the pause changes anything, so that both can be put
  // back afterwards.
  AIState saved = aiState;
  Vec3 destination = agent ? agent->destination() : Vec3(0);
  aiState = AIState::Wait;
  if (agent) agent->isStopped = true;
  co_await Seconds(kDoorWaitSeconds);
  // Neither the needed item nor the permission to use it are the monster's concern.
  if (Interactable* d = door.get()) d->CallInteract();
  aiState = saved;
  // Fetched again, because the pointer taken before the pause may no longer be valid.
  if ((agent = navMeshAgent.get())) {
    agent->isStopped = false;
    agent->SetDestination(destination);
  }
}

void StupidAI::PlayFootstepSound() {
  AudioSource* source = audioSource.get();
  if (!source || footstepClips.empty()) return;
  std::uniform_int_distribution<size_t> pick(0, footstepClips.size() - 1);
  source->PlayOneShot(footstepClips[pick(random_)]);
}

// ---- kills

void StupidAI::OnTriggerEnter(Collider* other) {
  if (!isMaster || !other) return;
  Object* entered = other->object();
  if (!entered || !entered->CompareTag(kPlayerTag)) return;
  ObjectRef ref(entered);
  // A character that leaves and re-enters the volume is already known, so it stays listed once.
  for (const ObjectRef& known : players)
    if (known == ref) return;
  players.push_back(ref);
}

void StupidAI::OnCollisionEnter(const Collision& collision) {
  OnContact(collision.object);
}

void StupidAI::OnContact(Object* other) {
  if (!other || !other->CompareTag(kPlayerTag) || locked) return;
  log().Info("ded2");
  // Locking before the kill makes further touches return above until LockWaitTime ends, so one
  // contact is handled once. Each copy holds its own lock.
  locked = true;
  Kill(other);
}

void StupidAI::Kill(Object* player) {
  log().Info("ded");
  // Started ahead of the returns below, so a copy locked by OnContact is released even when it
  // does not own the player.
  StartRoutine(LockWaitTime(kLockSeconds));
  if (!player) return;
  auto* view = player->GetComponent<net::NetView>();
  if (!view || !view->isMine()) return;
  Die(player);
}

void StupidAI::Die(Object* player) {
  if (auto* visual = player->GetComponent<PlayerVisual>())
    visual->DeadCall(1);
  else
    log().Warning(describe() + ": " + player->name() + " has no PlayerVisual to die with");
}

void StupidAI::KillHider(int32_t viewId) {
  net::NetView* view = net::NetClient::Of(*world()).GetView(viewId);
  // Every client receives the call, but a single character must die once, on the client that owns
  // it.
  if (!view || !view->isMine()) return;  // another client's character
  Object* player = view->object();
  if (!player->CompareTag(kPlayerTag)) {
    log().Warning(describe() + ": \"KillHider\" names " + player->name() +
                  ", which is no player; skipped");
    return;
  }
  log().Info("ded");
  Die(player);
}

Routine StupidAI::LockWaitTime(float seconds) {
  co_await Seconds(seconds);
  locked = false;
  // After a contact on patrol the monster heads for a fresh point. After a catch at a hiding place
  // this ends at 3 seconds, inside the 5 of Waiting, and leaves the destination alone.
  if (aiState == AIState::Patrol) SetNextDestination();
}

Routine StupidAI::WaitAndPatrol() {
  co_await Seconds(kStandBySeconds);
  // No destination is set here: the agent keeps its last one, and HandleStateLogic schedules the
  // next pick once that is reached.
  aiState = AIState::Patrol;
}

// ---- difficulty

void StupidAI::GetGamemode() {
  PlayerManager* director = PlayerManager::instance;
  if (!director) {
    log().Warning(describe() + ": no PlayerManager; the template's difficulty stays");
    return;
  }
  // Modes 1 to 3 become levels 0 to 2. Mode 0 gives -1, which fails the range check and leaves
  // difficultyLevel unchanged.
  int32_t n = static_cast<int32_t>(director->gamemod) - 1;
  if (n >= 0 && n <= 2) difficultyLevel = static_cast<DifficultyLevel>(n);
}

void StupidAI::ApplyDifficultySettings() {
  currentSettings.clear();
  const std::vector<DifficultySetting>* list = nullptr;
  switch (difficultyLevel) {
    case DifficultyLevel::Hard:
      list = &hardSettings;
      break;
    case DifficultyLevel::Medium:
      list = &mediumSettings;
      break;
    case DifficultyLevel::Easy:
      list = &easySettings;
      break;
  }
  if (!list) return;
  // When a name occurs twice in the list, the later entry wins.
  for (const DifficultySetting& s : *list) currentSettings[s.parameterName] = s.value;
}

void StupidAI::UseCurrentSettings() {
  for (const FieldInfo& field : StaticType().fields()) {
    // The reflection table lists enumerations as ints; they are never tuned.
    if (field.name == "difficultyLevel" || field.name == "aiState") continue;
    auto it = currentSettings.find(field.name);
    // A field without an entry keeps its value, and an entry that matches no field has no effect.
    if (it == currentSettings.end()) continue;
    float v = it->second;
    switch (field.type.kind) {
      case FieldType::Kind::Float:
        field.set(*this, Value(v));
        break;
      case FieldType::Kind::Int:
        // Fractions are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
        field.set(*this, Value(static_cast<int32_t>(std::trunc(v))));
        break;
      case FieldType::Kind::Bool:
        // Any positive number means true, so 0.5 switches the field on; zero and negative values
        // switch it off.
        field.set(*this, Value(v > 0));
        break;
      default:
        break;
    }
  }
}

}  // namespace hollow
