#pragma once
// A hiding place (a bed, a wardrobe): one player at a time hides in it from the
// monster. The match director frees every hiding place when a new day starts.

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/net/NetView.h"

namespace hollow {

class Hideable : public Behaviour {
  HOLLOW_COMPONENT(Hideable, Behaviour)

 public:
  Ref<Transform> hidePosition;  ///< placement given to the hiding character
  Ref<Transform> outPosition;   ///< placement given to the leaving character

 private:
  bool isHiding = false;  // as this client last saw it

 public:
  int32_t State = 1;         ///< 1 a plain hiding place, 2 a bed
  bool CanInteract = false;  ///< the interaction driver may use it
  Ref<net::NetView> PV;

  /// Frees an occupied hiding place without moving anybody; a free one stays as it is.
  void ClearHiding();
  /// Usable exactly while nobody hides here.
  void ChangeInteract();
  /// Somebody hides here, as this client last saw it.
  bool hiding() const { return isHiding; }

 protected:
  void Awake() override;
};

}  // namespace hollow
