/*
 * Runs one player character on each client. The owner's copy turns stick, keys and screen buttons
 * into movement, crouching, running and falls; a remote copy switches itself off in Start and
 * takes its pose from OnSerializeView. Each frame Update settles the state (crouch, stamina,
 * ground contact, fall time), leaving moveSpeed and gravity for FixedUpdate, which moves the body
 * and eases the height of capsule and camera. The flags locked and lockedByDying stop keys,
 * movement and height easing, hiding stops keys and movement, and CatchPlayer and Dead set both
 * locks without clearing them.
 */
#include "player/PlayerController.h"

#include "lobby/ChatManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/net/NetClient.h"
#include "platform/physics/Physics.h"
#include "player/PlayerVisual.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "ui/DeathScreen.h"
#include "ui/GameInput.h"
#include "ui/UIevent.h"

namespace hollow {

// Registers fields and operations under string names. StartOwner looks up "Initialize" of the
// emote component by such a name, so a renamed string breaks callers that the compiler does not
// catch.
HOLLOW_TYPE(PlayerController) {
  t.Field("walkSpeed", &PlayerController::walkSpeed)
      .Field("runSpeed", &PlayerController::runSpeed)
      .Field("crouchSpeed", &PlayerController::crouchSpeed)
      .Field("locked", &PlayerController::locked)
      .Field("hiding", &PlayerController::hiding)
      .Field("isGrounded", &PlayerController::isGrounded)
      .Field("lockedByDying", &PlayerController::lockedByDying)
      .Field("playerMoving", &PlayerController::playerMoving)
      .Field("m_enemySeePlayer", &PlayerController::m_enemySeePlayer)
      .Field("m_stamina", &PlayerController::m_stamina)
      .Field("m_maxStamina", &PlayerController::m_maxStamina)
      .Field("m_unlimitedStamina", &PlayerController::m_unlimitedStamina)
      .Field("m_staminaConsumptionSpeed", &PlayerController::m_staminaConsumptionSpeed)
      .Field("m_staminaRecoverySpeed", &PlayerController::m_staminaRecoverySpeed)
      .Field("m_running", &PlayerController::m_running)
      .Field("mouseSensetivity", &PlayerController::mouseSensetivity)
      .Field("cameraTransform", &PlayerController::cameraTransform)
      .Field("gravity", &PlayerController::gravity)
      .Field("gravityDefault", &PlayerController::gravityDefault)
      .Field("fallThreshold", &PlayerController::fallThreshold)
      .Field("fallDistance", &PlayerController::fallDistance)
      .Field("fallTime", &PlayerController::fallTime)
      .Field("isFalling", &PlayerController::isFalling)
      .Field("cameraAnimation", &PlayerController::cameraAnimation)
      .Field("lerpSpeed", &PlayerController::lerpSpeed)
      .Field("normalHeight", &PlayerController::normalHeight)
      .Field("crouchHeight", &PlayerController::crouchHeight)
      .Field("cameraNormalOffset", &PlayerController::cameraNormalOffset)
      .Field("cameraCrouchOffset", &PlayerController::cameraCrouchOffset)
      .Field("obstacleLayers", &PlayerController::obstacleLayers)
      .Field("clampXaxis", &PlayerController::clampXaxis)
      .Field("clampYaxis", &PlayerController::clampYaxis)
      .Field("crouch", &PlayerController::crouch)
      .Field("m_breathAS", &PlayerController::m_breathAS)
      .Field("footSteps", &PlayerController::footSteps)
      .Field("dyingSound", &PlayerController::dyingSound)
      .Field("m_TPS_Player", &PlayerController::m_TPS_Player)
      .Field("Hand", &PlayerController::Hand)
      .Field("visual", &PlayerController::visual)
      .Field("touchController", &PlayerController::touchController)
      .Field("PV", &PlayerController::PV)
      .Field("_FloatingText", &PlayerController::_FloatingText)
      .Field("handInteract", &PlayerController::handInteract)
      .Field("footStep", &PlayerController::footStep)
      .Field("emoteCont", &PlayerController::emoteCont)
      .Field("handCamera", &PlayerController::handCamera);
  // "drop" is the one entry registered as a remote call, for the owner as sender;
  // OnApplicationQuit sends it.
  t.Operation("SetRun", &PlayerController::SetRun)
      .Operation("SetCrouch", &PlayerController::SetCrouch)
      .Operation("CheckFallState", &PlayerController::CheckFallState)
      .Operation("ActiveTouchController", &PlayerController::ActiveTouchController)
      .Operation("FootStepPlay", &PlayerController::FootStepPlay)
      .Operation("FloatingTextSetName", &PlayerController::FloatingTextSetName)
      .Operation("FloatingText", &PlayerController::FloatingText)
      .Operation("OnPlayerJoin", &PlayerController::OnPlayerJoin)
      .Operation("CameraRotation", &PlayerController::CameraRotation)
      .Operation("ClampXAxis", &PlayerController::ClampXAxis)
      .Operation("ClampYAxis", &PlayerController::ClampYAxis)
      .Operation("SetState", &PlayerController::SetState)
      .Operation("GetUp", &PlayerController::GetUp)
      .Operation("CatchPlayer", &PlayerController::CatchPlayer)
      .Operation("Dead", &PlayerController::Dead)
      .Rpc("drop", &PlayerController::drop, RpcSender::Owner)
      .Operation("DropHandItem", &PlayerController::DropHandItem);
}

namespace {

// Animation parameters, as the controllers of the character and its camera name them.
constexpr const char* kDirectionY = "DirectionY";
constexpr const char* kDirectionX = "DirectionX";
constexpr const char* kSpineAngle = "SpineAngle";
constexpr const char* kCrouch = "Crouch";
constexpr const char* kRun = "Run";
constexpr const char* kSleep = "Sleep";
constexpr const char* kFall = "Fall";
constexpr const char* kFalled = "Falled";
constexpr const char* kVelocity = "Velocity";
constexpr const char* kDead0 = "Dead0";

constexpr float kMoveDamp = 0.23f;    // seconds: direction parameters while moving
constexpr float kLockedDamp = 0.5f;   // seconds: direction parameters sinking while locked
constexpr float kBreathIn = 0.5f;     // volume per second while the monster sees the player
constexpr float kBreathOut = -0.15f;  // volume per second otherwise
constexpr float kFootstepVolume = 6;  // speed at which a footstep is at full volume

// A scene object by name, hidden ones included: the screen buttons are hidden and
// shown during a match, and every day's character has to find them again.
Object* FindSceneObject(World& world, std::string_view name) {
  // The world's own lookup goes first; the walk over the whole hierarchy runs when it finds
  // nothing.
  if (Object* o = world.Find(name)) return o;
  // Roots and children are pushed in reverse because the stack is popped from the back, so objects
  // are visited in hierarchy order and the first match in that order wins.
  std::vector<Transform*> open(world.roots().rbegin(), world.roots().rend());
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    // An object already being destroyed can still carry the name; skipping it keeps the caller
    // from holding a dying button.
    if (t->object()->name() == name && !t->object()->destroying()) return t->object();
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) open.push_back(*it);
  }
  return nullptr;
}

}  // namespace

// ---- lifecycle

void PlayerController::Awake() {
  AS = GetComponent<AudioSource>();
  characterController = GetComponent<CharacterController>();
  clampX = 0;
  moveSpeed = walkSpeed;
  PlayerManager* director = PlayerManager::instance;
  manager = director ? director : world()->FindObjectOfType<PlayerManager>();
  // Subscribed before Start knows whether this is the owner's copy; StartRemote takes the
  // subscription back.
  Actions::onPlayerJoin.Subscribe(this, &PlayerController::OnPlayerJoin);
}

// A character without a NetView counts as remote and gets no controls.
void PlayerController::Start() {
  if (PV && PV->isMine())
    StartOwner();
  else
    StartRemote();
}

void PlayerController::StartOwner() {
  World& w = *world();
  if (Object* drop = FindSceneObject(w, "DropButton")) {
    auto* button = drop->GetComponent<Button>();
    if (button && handInteract) {
      handInteract->dropbutton = button;
      // The listener holds a Ref and not a plain pointer, so a click after the hand is gone does
      // nothing. Its id goes into listeners_ so that OnDestroy can take it off a button that
      // outlives this character.
      Ref<hollow::Hand> hand = handInteract;
      listeners_.push_back({button, button->onClick.AddListener([hand] {
                              if (hollow::Hand* h = hand.get()) h->Drop();
                            })});
    }
    // Hidden until an item is carried to be dropped; the drop key in Keys also checks that the
    // button is visible.
    drop->SetActive(false);
  } else {
    log().Warning(describe() + ": no \"DropButton\" in the scene; nothing drops the held item");
  }

  Object* crouchButton = FindSceneObject(w, "CrouchButton");
  Object* runButton = FindSceneObject(w, "RunButton");
  Stick = w.FindObjectOfType<Joystick>(true);
  Look = GetComponentInChildren<CameraLook>(true);
  if (Stick) {
    // A character that died in the air leaves the stick hidden for the next one.
    if (!Stick->object()->activeSelf()) Stick->Show();
  } else {
    log().Warning(describe() + ": no joystick in the scene; the character stands still");
  }

  if (Button* b = crouchButton ? crouchButton->GetComponent<Button>() : nullptr)
    Listen(b, &PlayerController::SetCrouch);
  else
    log().Warning(describe() + ": no \"CrouchButton\" in the scene");
  if (Button* b = runButton ? runButton->GetComponent<Button>() : nullptr) {
    Listen(b, &PlayerController::SetRun);
    // The run button's children are taken by position: the first is the arrow shown while running,
    // the third the stamina bar. Reordering them in the scene changes what is switched and filled;
    // a missing child leaves its reference empty, which later code checks.
    Transform* arrow = runButton->transform()->GetChild(0);
    Transform* bar = runButton->transform()->GetChild(2);
    m_runArrownImage = arrow ? arrow->object() : nullptr;
    m_staminaBar = bar ? bar->object()->GetComponent<Image>() : nullptr;
  } else {
    log().Warning(describe() + ": no \"RunButton\" in the scene");
  }

  // The owner does not see a tag over their own head. The call after it points the tags of remote
  // characters that started earlier at this camera; those that start later are reached through
  // onPlayerJoin.
  if (_FloatingText) _FloatingText->object()->SetActive(false);
  FloatingText();
  if (manager) manager->CurrentPlayerController = this;
  if (Component* emotes = emoteCont.get()) {
    std::string error;
    // The emote component is started through its registered operation; a missing or failing one
    // costs a warning and the character still works.
    const OperationInfo* init = emotes->Type().FindOperation("Initialize");
    if (!init || !init->invoke(*emotes, {}, &error))
      log().Warning(describe() + ": emoteCont could not be initialised " + error);
  }
}

void PlayerController::StartRemote() {
  // OnPlayerJoin writes the local client's nickname, which would be the wrong name on a remote
  // character's tag. It has to go before the event is raised below.
  Actions::onPlayerJoin.Unsubscribe(this, &PlayerController::OnPlayerJoin);
  // Listed before onPlayerJoin is raised, because the owner's handler goes through this list to
  // hand out its camera.
  if (manager && _FloatingText) manager->AllPlayerTexts.push_back(_FloatingText);
  if (Transform* cam = cameraTransform.get()) {
    // The local player must keep seeing and hearing from their own character, so this copy's
    // camera is switched off and its listener removed.
    if (auto* camera = cam->object()->GetComponent<Camera>()) camera->setEnabled(false);
    if (auto* ear = cam->object()->GetComponent<AudioListener>()) world()->Destroy(ear);
  }
  if (handCamera) handCamera->setEnabled(false);
  // The interaction driver serves the local player only.
  if (const TypeInfo* driver = TypeInfo::Find("InteractMain"))
    if (auto* b = dynamic_cast<Behaviour*>(object()->GetComponentInChildren(*driver, true)))
      b->setEnabled(false);
  TouchController* touch = touchController
                               ? touchController.get()
                               : object()->GetComponentInChildren<TouchController>(true);
  if (touch) {
    if (CameraLook* look = touch->_CameraLook.get()) look->setEnabled(false);
    touch->setEnabled(false);
  }
  if (PV)
    if (const net::PlayerInfo* owner = net::NetClient::Of(*world()).player(PV->ownerActor()))
      FloatingTextSetName(owner->nickname);
  // Reaches the owner's character if it is already subscribed, which then gives its camera to the
  // tag added above.
  Actions::onPlayerJoin.Invoke();
  // Last step: with the component off, Update and FixedUpdate no longer run here, so local input
  // cannot move a remote character.
  setEnabled(false);
}

void PlayerController::OnDisable() {
  // Subscribing happens in Awake alone, so a character that is disabled and enabled again stays
  // unsubscribed.
  Actions::onPlayerJoin.Unsubscribe(this, &PlayerController::OnPlayerJoin);
}

void PlayerController::OnDestroy() {
  Actions::onPlayerJoin.Unsubscribe(this, &PlayerController::OnPlayerJoin);
  // The screen buttons belong to the scene and may already be gone, hence the check on each one
  // before its listener is removed.
  for (const Listener& l : listeners_)
    if (Button* b = l.button.get()) b->onClick.RemoveListener(l.id);
  listeners_.clear();
}

// Connects a button to a method of this character. The Ref is resolved at each click, so a late
// click finds no character and is ignored; the stored id lets OnDestroy disconnect it.
uint64_t PlayerController::Listen(Button* button, void (PlayerController::*op)()) {
  Ref<PlayerController> self(this);
  uint64_t id = button->onClick.AddListener([self, op] {
    if (PlayerController* c = self.get()) (c->*op)();
  });
  listeners_.push_back({button, id});
  return id;
}

// ---- every frame and every physics step (owner)

void PlayerController::Keys() {
  if (locked || lockedByDying || hiding) return;
  if (GameInput::Pressed("Crouch")) SetCrouch();
  // The run key runs while held, as on a desktop; the screen button switches running.
  if (GameInput::Pressed("Run") && !m_running) SetRun();
  // When stamina has run out while the key was held, m_running is already false, and the release
  // must not switch anything.
  if (GameInput::Released("Run") && m_running) SetRun();
  // The drop key does what the drop button does, while the button is offered.
  if (hollow::Hand* hand = handInteract.get(); hand && GameInput::Pressed("Drop")) {
    Button* drop = hand->dropbutton.get();
    if (hand->holding() && drop && drop->object()->activeInHierarchy()) hand->Drop();
  }
}

void PlayerController::Update() {
  Keys();
  // PlayerStates must come before FallState, which reads the isGrounded it sets. Stamina may end
  // the run, so it comes before the animator is given m_running.
  PlayerStates();
  FallState();
  Stamina();
  Animator* body = m_TPS_Player.get();
  // Movement is skipped while locked, so the animator is fed here instead: the direction
  // parameters sink to zero and the body stops walking on the spot.
  if (locked || lockedByDying) {
    if (body) {
      float dt = time().deltaTime;
      body->SetFloat(kDirectionY, 0, kLockedDamp, dt);
      body->SetFloat(kDirectionX, 0, kLockedDamp, dt);
      body->SetBool(kCrouch, crouch);
      body->SetBool(kRun, m_running);
    }
  } else if (hiding && !crouch) {
    // SetCrouch is a toggle, so it is called just when not yet crouched. A character that gets up
    // while hiding is crouched again in the next frame.
    SetCrouch();
    if (body) body->SetBool(kCrouch, crouch);
  }
  if (CameraLook* look = Look.get(); body && look) body->SetFloat(kSpineAngle, look->XRotation);
}

void PlayerController::FixedUpdate() {
  if (locked || lockedByDying) return;
  // Hiding stops walking, but Controll still runs so that the capsule and camera sink into the
  // crouch.
  if (!hiding) Movement();
  Controll();
}

void PlayerController::PlayerStates() {
  // Without a CharacterController the character counts as being in the air.
  isGrounded = characterController && characterController->isGrounded();
  AudioSource* breath = m_breathAS.get();
  if (!breath) return;
  float dt = time().deltaTime;
  if (m_enemySeePlayer && breath->volume < 1)
    breath->volume += kBreathIn * dt;
  else if (!m_enemySeePlayer && breath->volume > 0)
    breath->volume += kBreathOut * dt;
}

void PlayerController::Movement() {
  CharacterController* cc = characterController.get();
  Joystick* stick = Stick.get();
  if (!cc || !stick) {
    // Movement runs every physics step; the flag keeps the warning to one line per character.
    if (!warnedNoStick_) {
      warnedNoStick_ = true;
      log().Warning(describe() + (cc ? ": no joystick" : ": no CharacterController") +
                    "; the character stands still");
    }
    return;
  }
  float t = time().deltaTime;
  float h = stick->Horizontal();
  float v = stick->Vertical();
  Vec3 forward = transform()->forward();
  Vec3 right = transform()->right();
  float step = t * moveSpeed;
  // The horizontal part is speed times time, while gravity goes in unscaled: it is the vertical
  // distance of one physics step, which FallState increases during a fall.
  cc->Move({step * v * forward.x + step * h * right.x, gravity,
            step * v * forward.z + step * h * right.z});
  if (Animator* body = m_TPS_Player.get()) {
    // The stick's horizontal axis feeds DirectionY and its vertical axis DirectionX.
    // OnSerializeView sends both under the same names, so remote bodies match.
    body->SetFloat(kDirectionY, h, kMoveDamp, t);
    body->SetFloat(kDirectionX, v, kMoveDamp, t);
    body->SetBool(kCrouch, crouch);
    body->SetBool(kRun, m_running);
  }
  // The length covers all three axes, so vertical motion counts towards playerMoving as well.
  float speed = glm::length(cc->velocity());
  Animator* cam = cameraAnimation.get();
  if (cam) cam->SetFloat(kVelocity, speed);
  playerMoving = speed > kMovingSpeed;
  // The camera's walk animation follows the real speed: 3 plays at normal pace, 4.5 at one and a
  // half times. Standing still gives 1, since a pace near 0 would freeze the idle animation.
  if (cam) cam->speed = playerMoving ? speed / 3 : 1;
}

void PlayerController::Controll() {
  CharacterController* cc = characterController.get();
  if (!cc) return;
  float t = time().deltaTime;
  float target = crouch ? crouchHeight : normalHeight;
  cc->height = math::Lerp(cc->height, target, t * lerpSpeed);
  // Lowers the centre by half the lost height so that the feet stay put. With normalHeight 2 and a
  // current height of 1, the centre is at -0.5 and the bottom at -0.5 - 0.5 = -1, the same as when
  // standing.
  cc->center = Vec3(0, -1, 0) * (normalHeight - cc->height) * 0.5f;
  if (Transform* cam = cameraTransform.get()) {
    Vec3 p = cam->localPosition();
    p.y = math::Lerp(p.y, crouch ? cameraCrouchOffset : cameraNormalOffset,
                     math::Clamp01(t * lerpSpeed));
    cam->setLocalPosition(p);
  }
}

// ---- stamina and running

void PlayerController::Refill(float dt) {
  // Adds one frame's recovery. The recovery lock, set when stamina reaches zero, is lifted at the
  // full amount and not before, so an exhausted player has to wait for the whole refill before
  // SetRun starts a run again.
  if (m_stamina < m_maxStamina) m_stamina += m_staminaRecoverySpeed * dt;
  if (m_stamina >= m_maxStamina) {
    if (Image* bar = m_staminaBar.get()) bar->color = Color::White();
    m_staminaRecovery = false;
  }
}

void PlayerController::Stamina() {
  float dt = time().deltaTime;
  // The fill is the stamina as a share of 100, so 40 fills 0.4 of the bar. It is set before this
  // frame's change and so shows the amount left by the previous frame.
  if (Image* bar = m_staminaBar.get()) bar->fillAmount = m_stamina / 100;
  if (!m_running || crouch) {
    Refill(dt);
    return;
  }
  float speed = characterController ? glm::length(characterController->velocity()) : 0;
  // Having run switched on costs nothing by itself: a player who stands still, or has unlimited
  // stamina, falls through to the refill.
  if (speed > kSpendingSpeed && !m_unlimitedStamina) {
    m_stamina -= m_staminaConsumptionSpeed * dt;
    if (m_stamina <= 0) {
      // Ends the run as SetRun would, and also locks running and turns the bar red until Refill
      // finds it full.
      m_running = false;
      if (Object* arrow = m_runArrownImage.get()) arrow->SetActive(false);
      m_staminaRecovery = true;
      if (Image* bar = m_staminaBar.get()) bar->color = Color::Red();
      moveSpeed = SpeedAfterRun();
    }
    return;
  }
  Refill(dt);
}

void PlayerController::SetRun() {
  // One method serves both directions: a press during a run stops it, and a press during recovery
  // leaves running off.
  if (m_running || m_staminaRecovery) {
    m_running = false;
    if (Object* arrow = m_runArrownImage.get()) arrow->SetActive(false);
    moveSpeed = SpeedAfterRun();
    return;
  }
  m_running = true;
  if (Object* arrow = m_runArrownImage.get()) arrow->SetActive(true);
  // While crouched the run is only noted; moveSpeed stays at the crouching speed, and standing up
  // picks runSpeed because m_running is set.
  if (!crouch) moveSpeed = runSpeed;
}

// ---- crouching and falls

void PlayerController::SetCrouch() {
  log().Info("crouch");
  if (crouch) {
    // Standing up needs more free height than the standing capsule; under a low ceiling the call
    // leaves the player crouched. GetUp skips this test.
    if (CheckDistance() > normalHeight) {
      crouch = false;
      moveSpeed = m_running ? runSpeed : walkSpeed;
    }
    return;
  }
  // m_running is left alone, so a run interrupted by crouching goes on after standing up.
  crouch = true;
  moveSpeed = crouchSpeed;
}

// Measures the free height above the feet by sweeping a sphere of the capsule's radius upwards
// against obstacleLayers. The result is how far the sphere got, or kFreeHeightNone when it met
// nothing or there is no controller.
float PlayerController::CheckDistance() {
  CharacterController* cc = characterController.get();
  if (!cc) return kFreeHeightNone;
  // The bottom of the capsule as it is now: with height 1 and centre -0.5 it lies 1 below the
  // character's position, the same point as when standing.
  Vec3 foot = transform()->position() + cc->center + Vec3(0, -0.5f * cc->height, 0);
  RaycastHit hit;
  if (Physics::SphereCast(foot, cc->radius, transform()->up(), hit, kFreeHeightProbe,
                          obstacleLayers))
    return hit.distance;
  return kFreeHeightNone;
}

void PlayerController::FallState() {
  float dt = time().deltaTime;
  Animator* cam = cameraAnimation.get();
  if (!isGrounded) {
    fallTime += dt;
    gravity += fallThreshold * dt;
    // fallDistance is compared with seconds in the air, not with a length. With a value of 1, a
    // hop of 0.6 seconds keeps the controls and a drop of 1.2 seconds takes them away.
    if (fallTime > fallDistance) {
      // Done once per fall. The handle is reset so that the stick does not keep its last direction
      // while hidden.
      if (!isFalling) {
        isFalling = true;
        if (Joystick* stick = Stick.get()) {
          stick->Hide();
          stick->ResetHandle();
        }
        // The camera's rotation and the look's stored angle are cleared together; otherwise the
        // look would put the old angle back when it is next applied.
        if (Transform* camera = cameraTransform.get()) camera->setLocalRotation(math::Identity());
        if (TouchController* touch = touchController.get()) {
          if (CameraLook* look = touch->_CameraLook.get()) look->XRotation = 0;
          touch->setEnabled(false);
        }
      }
      if (cam) cam->SetBool(kFall, true);
    }
    return;
  }
  // A positive fallTime on the ground marks the landing frame. Every landing, short hops included,
  // starts the delay that gives the controls back, then resets the fall so that this block does
  // not run again until the next one.
  if (fallTime > 0) {
    CheckFallState(fallTime);
    StartRoutine(PlayerControllerDelay(kControlsDelay));
    isFalling = false;
    fallTime = 0;
    gravity = gravityDefault;
    if (cam) cam->SetBool(kFall, false);
  }
}

void PlayerController::CheckFallState(float time) {
  if (time <= fallDistance) return;
  // As crouch is true here, the toggle tries to stand the player up, which the free-height test
  // may still refuse.
  if (crouch) SetCrouch();
  if (Animator* cam = cameraAnimation.get()) cam->SetTrigger(kFalled);
}

Routine PlayerController::PlayerControllerDelay(float time_) {
  co_await Seconds(time_);
  // The stick is looked up after the wait, since the scene may have changed in the meantime.
  if (Joystick* stick = Stick.get()) stick->Show();
  ActiveTouchController(true);
}

void PlayerController::ActiveTouchController(bool active) {
  if (TouchController* touch = touchController.get()) touch->setEnabled(active);
}

// ---- sound and name tags

void PlayerController::FootStepPlay() {
  // The first clip is never chosen; with fewer than two there is nothing to play.
  if (footSteps.size() < 2 || !AS) return;
  // Both bounds are included: with four clips the index is 1, 2 or 3.
  std::uniform_int_distribution<size_t> pick(1, footSteps.size() - 1);
  // Loudness follows the chosen speed, not the measured one: a moveSpeed of 3 gives 3 / 6 = 0.5.
  // AS also plays the dying sound, and the volume set here stays on it.
  AS->volume = moveSpeed / kFootstepVolume;
  AS->PlayOneShot(footSteps[pick(random_)]);
}

void PlayerController::FloatingTextSetName(std::string name) {
  if (_FloatingText && _FloatingText->texts) _FloatingText->texts->SetText(std::move(name));
}

void PlayerController::FloatingText() {
  if (!manager) return;
  // Tags of characters that have left are empty references in the list and are passed over.
  for (const Ref<hollow::FloatingText>& tag : manager->AllPlayerTexts)
    if (tag) tag->maincam = cameraTransform;
}

// Runs on the owner's character when a remote one has started: writes the local nickname again and
// gives every listed tag this camera.
void PlayerController::OnPlayerJoin() {
  FloatingTextSetName(net::NetClient::Of(*world()).nickname());
  FloatingText();
}

void PlayerController::CameraRotation() {}

// Sets the camera's x angle to `value` as given and keeps the other two; no limit is applied here.
// ClampYAxis does the same for the y angle of the whole character.
void PlayerController::ClampXAxis(float value) {
  Transform* cam = cameraTransform.get();
  if (!cam) return;
  Vec3 angles = cam->eulerAngles();
  angles.x = value;
  cam->setEulerAngles(angles);
}

void PlayerController::ClampYAxis(float value) {
  Vec3 angles = transform()->eulerAngles();
  angles.y = value;
  transform()->setEulerAngles(angles);
}

// ---- states and death

void PlayerController::SetState(bool _value, int32_t _state) {
  // Hiding is set for any state, while the sleeping pose belongs to state 2. Ending it does not
  // stand the player up; that takes GetUp or SetCrouch.
  hiding = _value;
  if (_state == 2)
    if (Animator* body = m_TPS_Player.get()) body->SetBool(kSleep, _value);
}

// Stands up without testing the free height. Hiding has to be ended first, or Update crouches the
// player again.
void PlayerController::GetUp() {
  if (!crouch) return;
  crouch = false;
  moveSpeed = m_running ? runSpeed : walkSpeed;
}

// State 2 plays the dying sound and changes nothing else, state 1 freezes the character upright,
// and other values do nothing.
void PlayerController::CatchPlayer(int32_t state) {
  if (state == 2) {
    if (!dyingSound.empty() && AS) AS->PlayOneShot(dyingSound);
    return;
  }
  if (state != 1) return;
  if (AudioSource* breath = m_breathAS.get()) breath->object()->SetActive(false);
  // A landing may have left PlayerControllerDelay waiting, which would show the stick and switch
  // touch back on for a caught player.
  StopAllRoutines();
  locked = true;
  lockedByDying = true;
  // FixedUpdate returns early once locked, so Controll can no longer ease these; height and camera
  // go to their standing values at once.
  if (CharacterController* cc = characterController.get()) cc->height = normalHeight;
  if (Transform* cam = cameraTransform.get()) cam->setLocalPosition({0, cameraNormalOffset, 0});
  crouch = false;
  moveSpeed = walkSpeed;
}

void PlayerController::Dead(int32_t state) {
  locked = true;
  lockedByDying = true;
  // The item is let go before the death is shown and announced, so that it stays in play for the
  // others.
  if (hollow::Hand* hand = handInteract.get(); hand && hand->holding()) hand->Drop();
  ActiveTouchController(false);
  UIevent* screen = UIevent::instance;
  if (screen) screen->HideButton(false);
  std::string suffix;
  if (state == 1) {
    if (screen) screen->OpenJumpscare(0);
    suffix = " was caught";
  } else if (state == 0) {
    if (Animator* cam = cameraAnimation.get()) {
      cam->SetTrigger(kDead0);
      // Movement no longer runs and may have left a walking pace on this animator; the death
      // animation needs normal speed.
      cam->speed = 1;
    }
    suffix = " sehid by xxx";
  } else {
    // For other states the character is still locked, its item dropped and its controls closed,
    // but there is no death screen or chat message.
    return;
  }
  if (DeathScreen* death = DeathScreen::instance) death->Show(state);
  net::NetClient& client = net::NetClient::Of(*world());
  const net::PlayerInfo* owner = PV ? client.player(PV->ownerActor()) : nullptr;
  // Without a NetView or a known owner, the local client's nickname stands in.
  std::string nickname = owner ? owner->nickname : client.nickname();
  if (ChatManager* chat = ChatManager::instance)
    chat->ISendMessage(nickname + suffix, "S");
  else
    log().Warning(describe() + ": no chat in the scene; the death is not announced");
}

void PlayerController::drop(int32_t viewıd) {
  log().Info("drop");
  net::NetClient& client = net::NetClient::Of(*world());
  // The call reaches every client, but the master client alone acts on it, so the drop is issued
  // once. The item is found by view id because that number names the same object on all clients.
  if (!client.isMasterClient()) return;
  net::NetView* view = client.GetView(viewıd);
  if (ITakeable* item = view ? ITakeable::On(view->object()) : nullptr)
    item->SetDropRPCCall();
  else
    log().Warning(describe() + ": no carried item with view id " + std::to_string(viewıd));
}

void PlayerController::DropHandItem() {
  if (hollow::Hand* hand = handInteract.get(); hand && hand->holding()) hand->DropRPC();
}

void PlayerController::OnApplicationQuit() {
  hollow::Hand* hand = handInteract.get();
  if (!hand || !hand->holding() || !PV) return;
  // A player who quits cannot finish an ordinary drop, so the item's view id is sent out and the
  // master client releases it.
  PV->RPC(session::rpc::drop, net::RpcTarget::All, hand->GetID());
  // Pushes the call out now; the application is closing and may not reach another regular send.
  net::NetClient::Of(*world()).SendAllOutgoingCommands();
}

// ---- stream

void PlayerController::OnSerializeView(net::NetStream& stream) {
  Animator* body = m_TPS_Player.get();
  // Nine values are written, in the order in which they are read below; a change on one side needs
  // the same change on the other. Without a body, zeros and false are sent so that the count stays
  // the same.
  if (stream.isWriting()) {
    stream.SendNext(hiding);
    stream.SendNext(m_running);
    stream.SendNext(playerMoving);
    stream.SendNext(body ? body->GetFloat(kDirectionY) : 0.0f);
    stream.SendNext(body ? body->GetFloat(kDirectionX) : 0.0f);
    stream.SendNext(body ? body->GetFloat(kSpineAngle) : 0.0f);
    stream.SendNext(body && body->GetBool(kCrouch));
    stream.SendNext(body && body->GetBool(kRun));
    stream.SendNext(body && body->GetBool(kSleep));
    return;
  }
  stream.ReceiveNext(hiding);
  stream.ReceiveNext(m_running);
  stream.ReceiveNext(playerMoving);
  float directionY = 0, directionX = 0, spine = 0;
  bool crouched = false, running = false, sleeping = false;
  // Reading stops at the first value that fails. The pose is collected in locals and applied when
  // all six have arrived, so a short message leaves the last pose standing instead of mixing old
  // and new.
  bool whole = stream.ReceiveNext(directionY) && stream.ReceiveNext(directionX) &&
               stream.ReceiveNext(spine) && stream.ReceiveNext(crouched) &&
               stream.ReceiveNext(running) && stream.ReceiveNext(sleeping);
  if (!whole || !body) return;
  // Set without damping, since the owner's animator has already smoothed the direction values it
  // sent.
  body->SetFloat(kDirectionY, directionY);
  body->SetFloat(kDirectionX, directionX);
  body->SetFloat(kSpineAngle, spine);
  body->SetBool(kCrouch, crouched);
  body->SetBool(kRun, running);
  body->SetBool(kSleep, sleeping);
}

}  // namespace hollow
