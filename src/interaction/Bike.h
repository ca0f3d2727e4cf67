#pragma once
// The bike escape. A use ("Interact", buffered) seats the character on every client;
// on the rider's own client the bike then says what is missing (the key, a repair,
// fuel) or shows the drive button. Driving starts the engine everywhere, the gas
// button follows 2 seconds later, and pressing it plays the escape everywhere (the
// drive and gas keys press the two buttons while they show); the
// escape's end calls FinishGame, which wins the match with finish state 1.

#include <cstdint>
#include <string>
#include <vector>

#include "interaction/Fuel.h"
#include "interaction/Interactable.h"
#include "interaction/contract/IInteractable.h"
#include "interaction/contract/InteractBase.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/net/NetView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace hollow {

class UIevent;

class Bike : public InteractBase, public InteractProperties {
  HOLLOW_COMPONENT(Bike, InteractBase)

 public:
  static constexpr const char* kNeedKey = "YOU NEED CAR KEY";
  static constexpr const char* kFixBike = "FİX THE BİKE";
  static constexpr const char* kOutOfGas = "OUT OF GAS";

  Ref<UIevent> _UIevents;  ///< the in-game screen; its playable controls hide while riding
  Ref<Button> GetOutButton;
  ObjectRef DropButton;                      ///< the hand's drop button
  std::vector<Ref<Interactable>> bikeParts;  ///< repaired once unusable
  Ref<Transform> sitPos;
  Ref<Transform> outPos;
  Ref<net::NetView> PV;
  Ref<Text> errorText;
  ObjectRef driveButton;
  ObjectRef gasButton;

 private:
  bool isDriving = false;

 public:
  Ref<AudioSource> source;
  std::string startEngine;  ///< engine start sound
  std::string engineLoop;   ///< engine sound of the escape
  Ref<Animator> animator;   ///< triggers "start" and "escape"
  Ref<Fuel> _fuel;

  /// Remote-call target "Interact": seats the character with view id `viewıd`.
  void Interact(int32_t viewıd) override;
  /// The rider's own setup: controls, the get-out button and what the bike says.
  void Local(ObjectRef Parent);
  /// Every part repaired (an empty list too).
  bool CheckPrepaire() const;
  void GetOut(ObjectRef Parent);
  /// Remote-call target "CantDrive": the bike is free again.
  void CantDrive();
  void StartEngine();
  void StartEngineRPC();
  void StartGas();
  void StartGasRPC();
  Routine EscapeButton();
  /// Wins the match with finish state 1; the end of the escape calls it.
  void FinishGame();

  bool driving() const { return isDriving; }

 protected:
  void Awake() override;
  /// The drive and gas keys, while their buttons are shown.
  void Update() override;
};

}  // namespace hollow
