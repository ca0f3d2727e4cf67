#pragma once
// The elevator's cabin: a kinematic body that travels between its stops when the
// buttons ask (their events call Up, Down or GoTo). Like the buttons, it runs on
// each client for itself.

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {

class ElevatorCabin : public Behaviour {
  HOLLOW_COMPONENT(ElevatorCabin, Behaviour)

 public:
  std::vector<Ref<Transform>> stops;  ///< from the lowest up
  float speed = 1;                    ///< metres per second
  int32_t current = 0;                ///< the stop it is at or travelling to

  /// Travels to stop `index`; other indexes are logged and skipped.
  void GoTo(int32_t index);
  void Up();
  void Down();

 protected:
  void FixedUpdate() override;
};

}  // namespace hollow
