#pragma once
// The central component of a player character (template "Player"). On the owner's
// client it moves the character from the on-screen joystick (which the movement keys
// feed too), switches running and crouching from two screen buttons or their keys
// (the run key runs while held), drops the held item on the drop key, spends and
// refills stamina, applies its own
// gravity, detects falls, blends the capsule and camera height between standing and
// crouching, plays footsteps and breathing and feeds the animation parameters. It
// also holds the states other parts switch (locked, hiding, dying) and the owner's
// side of a death. On every other client it switches off the owner-only parts,
// names the character's tag and disables itself; there the character follows its
// owner through the transform synchroniser and this component's stream, which
// carries the flags the monster reads (hiding, m_running, playerMoving) and the
// body's animation parameters.
//
// Speeds in units per second, times in seconds. Stamina state: normal -> running
// (spending) -> exhausted (m_staminaRecovery, bar red, running off) -> refilled to
// m_maxStamina (bar white). Fall state: grounded -> airborne (fallTime grows, gravity
// grows by fallThreshold per second) -> falling after fallDistance seconds (joystick
// hidden, touch look off) -> landed (gravity back to gravityDefault, input back 1.5 s
// later).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetView.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Vec2Field.h"
#include "player/CameraLook.h"
#include "player/FloatingText.h"
#include "player/Hand.h"
#include "ui/TouchController.h"

namespace hollow {

class PlayerManager;
class PlayerVisual;

class PlayerController : public Behaviour, public net::NetObserved {
  HOLLOW_COMPONENT(PlayerController, Behaviour)

 public:
  static constexpr float kMovingSpeed = 0.5f;    ///< faster than this counts as moving
  static constexpr float kSpendingSpeed = 3.5f;  ///< running faster than this spends stamina
  static constexpr float kControlsDelay = 1.5f;  ///< joystick and look back after a landing
  static constexpr float kFreeHeightNone = 3;    ///< free height when nothing is overhead
  static constexpr float kFreeHeightProbe = 10;  ///< how far up the overhead test looks

  float walkSpeed = 0;
  float runSpeed = 0;
  float crouchSpeed = 0;
  bool locked = false;         ///< movement locked (the bike, a catch, dying)
  bool hiding = false;         ///< in a hiding place
  bool isGrounded = false;     ///< the capsule's ground contact, every frame
  bool lockedByDying = false;  ///< locked for good by a death

 private:
  Ref<CharacterController> characterController;
  float moveSpeed = 0;  // walkSpeed, runSpeed or crouchSpeed

 public:
  bool playerMoving = false;      ///< moved faster than 0.5 in the last physics step
  bool m_enemySeePlayer = false;  ///< raises the breathing; nothing sets it
  Ref<Image> m_staminaBar;        ///< taken at start
  ObjectRef m_runArrownImage;     ///< the "running" indicator, taken at start
  float m_stamina = 100;
  float m_maxStamina = 100;  ///< refilling stops here
  bool m_unlimitedStamina = false;
  float m_staminaConsumptionSpeed = 0;  ///< per second while running
  float m_staminaRecoverySpeed = 0;     ///< per second while not running

 private:
  bool m_staminaRecovery = false;  // ran out: no running until full again

 public:
  bool m_running = false;
  float mouseSensetivity = 0;  ///< not used
  Ref<Transform> cameraTransform;

 private:
  float clampX = 0;
  float clampY = 0;

 public:
  float gravity = -9.81f;        ///< vertical displacement of every physics step
  float gravityDefault = -0.2f;  ///< gravity again on landing
  float fallThreshold = 0;       ///< added to gravity per second in the air
  float fallDistance = 0.45f;    ///< seconds in the air before it counts as a fall
  float fallTime = 0;
  bool isFalling = false;
  Ref<Animator> cameraAnimation;  ///< "Fall", "Velocity", "Falled", "Dead0", speed

  float lerpSpeed = 10;  ///< rate of the height blends
  float normalHeight = 0;
  float crouchHeight = 0;
  float cameraNormalOffset = 0;
  float cameraCrouchOffset = 0;
  int32_t obstacleLayers = 0;  ///< layers that keep a crouching character down
  Vec2 clampXaxis{0, 0};       ///< not used
  Vec2 clampYaxis{0, 0};       ///< not used
  bool crouch = false;
  Ref<AudioSource> m_breathAS;
  std::vector<std::string> footSteps;  ///< clip names; index 0 is never played
  std::string dyingSound;
  Ref<AudioSource> AS;  ///< taken at creation; footsteps and the dying sound
  /// The full body: "DirectionY", "DirectionX", "SpineAngle", "Crouch", "Run", "Sleep".
  Ref<Animator> m_TPS_Player;
  Ref<Joystick> Stick;  ///< found at start
  Ref<Animator> Hand;   ///< not used

 private:
  Ref<CameraLook> Look;  // found at start among the children

 public:
  Ref<PlayerVisual> visual;  ///< not used here
  Ref<TouchController> touchController;
  Ref<net::NetView> PV;
  Ref<hollow::FloatingText> _FloatingText;  ///< this character's name tag
  Ref<hollow::Hand> handInteract;           ///< carries items
  Ref<Component> footStep;                  ///< the body's footstep player; not used here
  Ref<Component> emoteCont;                 ///< the emote sender, initialised at start
  Ref<Camera> handCamera;                   ///< draws the held item

 private:
  Ref<PlayerManager> manager;

 public:
  // ---- movement (owner)
  /// The owner's action keys of this frame: crouch, run (held), drop.
  void Keys();
  /// Switches running on or off.
  void SetRun();
  /// Crouches, or stands up when the free height allows.
  void SetCrouch();
  void Stamina();
  void FallState();
  void PlayerStates();
  void Movement();
  void Controll();
  /// Landing after `time` seconds in the air.
  void CheckFallState(float time);
  /// After `time_` seconds shows the joystick and enables the touch look.
  Routine PlayerControllerDelay(float time_);
  void ActiveTouchController(bool active);
  /// Free height above the capsule's foot: the sphere cast's distance, or 3.
  float CheckDistance();
  /// One random footstep, never the clip at index 0.
  void FootStepPlay();
  void FloatingTextSetName(std::string name);
  /// Points every remote name tag the director knows at this character's camera.
  void FloatingText();
  void OnPlayerJoin();
  void CameraRotation();
  void ClampXAxis(float value);
  void ClampYAxis(float value);

  // ---- states and death
  /// A hiding place: `_value` hides; state 2 lies down ("Sleep").
  void SetState(bool _value, int32_t _state);
  /// Stands up without the overhead test.
  void GetUp();
  /// 1 when a catch begins, 2 for the dying sound.
  void CatchPlayer(int32_t state);
  /// The owner's death of kind `state`: 1 caught, 0 dead zone, others lock only.
  void Dead(int32_t state);
  /// Remote call from the owner: the host releases the item with that view id.
  void drop(int32_t viewıd);
  /// Releases the held item for everybody.
  void DropHandItem();

  float MoveSpeed() const { return moveSpeed; }
  bool StaminaRecovery() const { return m_staminaRecovery; }

  // NetObserved: the owner's flags and body animation for the other clients.
  void OnSerializeView(net::NetStream& stream) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void StartOwner();
  void StartRemote();
  void Refill(float dt);
  float SpeedAfterRun() const { return crouch ? crouchSpeed : walkSpeed; }
  /// Adds a click listener that reaches this controller while it lives.
  uint64_t Listen(Button* button, void (PlayerController::*op)());

  struct Listener {
    Ref<Button> button;
    uint64_t id;
  };
  std::vector<Listener> listeners_;
  std::minstd_rand random_{World::DrawSeed()};
  bool warnedNoStick_ = false;
};

}  // namespace hollow
