#pragma once
// The central component of a player character (template "Player"). On the owner's
// client it announces itself to the match director and points the remote name
// tags at its camera; on every other client it switches its cameras off, names its
// tag and disables itself. Movement, stamina and states join it later.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/net/NetView.h"
#include "platform/render/Camera.h"
#include "player/FloatingText.h"

namespace hollow {

class PlayerManager;

class PlayerController : public Behaviour {
  HOLLOW_COMPONENT(PlayerController, Behaviour)

 public:
  Ref<Transform> cameraTransform;  ///< the first-person camera
  Ref<net::NetView> PV;
  Ref<hollow::FloatingText> _FloatingText;  ///< this character's name tag
  Ref<Camera> handCamera;                   ///< draws the held item

  /// Sets the text of this character's name tag.
  void FloatingTextSetName(std::string name);
  /// Points every remote name tag the director knows at this character's camera.
  void FloatingText();
  /// A remote character started here: name the own tag again and re-point the tags.
  void OnPlayerJoin();

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Ref<PlayerManager> manager;
};

}  // namespace hollow
