#pragma once
// The clock of one World. Game time follows `timeScale`; real time does not.

#include <cstdint>

namespace hollow {

struct Time {
  double time = 0;          // game seconds since the World started; fixedTime inside a physics step
  float deltaTime = 0;      // game seconds of this frame; fixedDeltaTime inside a physics step
  double unscaledTime = 0;  // real seconds, frame by frame
  float unscaledDeltaTime = 0;        // real seconds of this frame
  double realtimeSinceStartup = 0;    // real seconds since the World started
  double fixedTime = 0;               // game time of the last physics step
  float fixedDeltaTime = 0.02f;       // seconds per physics step
  float timeScale = 1;                // 0 pauses game time, physics steps and game-time waits
  float maximumDeltaTime = 1.0f / 3;  // a longer frame counts as this long
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace hollow
