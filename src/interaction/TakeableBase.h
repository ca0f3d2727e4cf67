#pragma once
// A carriable item lying in the building (a room object with a NetView). Its take,
// drop and use-up travel as buffered remote calls, so every client, later joiners
// included, attaches it to the holder's character, drops it with physics or removes
// it. The first landing after a take plays `Clip`, and on the host the monster hears
// it.
//
// Only the player who holds the item, or the host, may drop it or use it up; a free
// item may be taken by anybody into their own hand, a held one only by its holder or
// the host. Refused calls are logged and change nothing, on every client alike. When
// two players take it at once, the host's copy decides: it tells everybody who holds
// it, and the other taker's hand lets go.
// An item whose holder's character goes away (its player left or dropped out) stays
// where it hung; the host drops it for everybody, later joiners included.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/net/NetView.h"
#include "platform/net/RigidbodyView.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {

class TakeableBase : public Behaviour {
  HOLLOW_COMPONENT(TakeableBase, Behaviour)

 public:
  std::string _ItemName;              ///< becomes ItemName
  std::string m_Mesh;                 ///< shown in the hand (becomes mesh)
  Color m_Material = Color::White();  ///< shown in the hand (becomes material; one per mesh here)
  std::string Clip;                   ///< the landing sound after a drop
  std::string _takeClip;              ///< the pick-up sound (becomes takeClip)
  Ref<AudioSource> Source;            ///< plays Clip

 private:
  bool CanPlay = false;  // armed by a take; the first landing afterwards disarms it

 public:
  Ref<net::NetView> PV;
  Ref<RigidbodyView> PVRB;  ///< looked up when first needed
  Vec3 rot{0};              ///< local Euler degrees under the holding character
  Vec3 pos{0};              ///< local position under the holding character
  Vec3 localrot{0};         ///< rotation of the hand's display (becomes localRotation)
  Vec3 localpos{0};         ///< position of the hand's display (becomes localPosition)
  int32_t INTERACT_LAYER = 8;
  int32_t CAMERA_LAYER = 13;

  /// Remote-call target "SetTakeRPC": the character with view id `ıd` carries it.
  void SetTakeRPC(int32_t ıd);
  /// Remote-call target "SetDropRPC": it falls from where it hangs.
  void SetDropRPC();
  /// Remote-call target "DestroyItem": used up; the host also removes it from the room.
  void DestroyItem();
  /// The landing: plays Clip and, on the host, lets the monster hear it.
  void Drop();
  /// Continuous collision, extrapolated motion, gravity on.
  Rigidbody* CreateCustomRigidbody(Rigidbody* rb);

  /// Carried by a character, as this client last saw it.
  bool carried() const { return carried_; }
  /// The actor holding it; 0 when free.
  int32_t holderActor() const { return holderActor_; }
  /// A landing sound is due.
  bool canPlay() const { return CanPlay; }

  void OnCollisionEnter(const Collision& collision) override;

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  bool SenderMayChange(const char* method);
  void Release();
  void ReleaseIfHolderGone();
  bool carried_ = false;
  int32_t holderActor_ = 0;
  int32_t holderView_ = 0;
  ObjectRef holder_;
};

}  // namespace hollow
