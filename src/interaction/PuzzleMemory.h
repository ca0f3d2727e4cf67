#pragma once
// The memory puzzle: a grid of 5 x 5 cubes. Each round lights some cubes green for
// a while, shorter each round; then they all look the same and the player must hit
// exactly the lit ones, in any order. A wrong cube fails the game (every cube red,
// the room's light red); after the last round every cube turns green, the puzzle is
// solved for good and its win event runs. The cubes are used on the hitting
// player's client only, so each client plays its own puzzle.

#include <cstdint>
#include <random>
#include <vector>

#include "interaction/BakedLightData.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/World.h"

namespace hollow {

class PuzzleMemorycubes;

class PuzzleMemory : public Behaviour {
  HOLLOW_COMPONENT(PuzzleMemory, Behaviour)

 public:
  /// The cubes the puzzle binds: exactly the first 25 of `Cubes`.
  static constexpr size_t kCubeCount = 25;

  std::vector<Ref<PuzzleMemorycubes>> Cubes;          ///< in grid order
  std::vector<Ref<PuzzleMemorycubes>> SelectedCubes;  ///< lit this round and not hit yet
  ObjectRef Cubeprefab;
  int32_t XY = 5;  ///< side of the grid: picks range over the first XY x XY cubes
  float CubeDistance = 0;
  float CubeWaitStartTime = 2;  ///< seconds the round's cubes are shown
  int32_t RoundCount = 0;       ///< rounds to solve
  bool Playing = false;         ///< a game runs (stays true once solved)
  Ref<BakedLightData> lightbake;
  bool finish = false;  ///< solved: no new game starts
  SceneEvent winevent;  ///< runs once, when the puzzle is solved

  /// Binds the first 25 cubes to this puzzle. Runs before the first frame.
  void Inıtialize();
  /// Starts a game from round one, unless one runs or the puzzle is solved.
  void StartGame();
  /// Every cube looks normal and can be hit; the room's light is normal.
  void ClearCubes();
  /// The round's cubes turn green.
  void SelectCube();
  /// Every cube turns green; the room's light is green.
  void SuccesCube();
  /// A wrong cube: the game stops, every cube red and unusable, the light red.
  void CancelGame();
  /// Called at the start of each answering phase; does nothing.
  void StartPuzzleRound();

 protected:
  void Start() override;

 private:
  Routine Game();
  /// The cubes that random picks range over: XY x XY, at most the bound ones.
  int32_t PickRange() const;

  RoutineHandle game_;
  std::mt19937 random_{World::DrawSeed()};
};

}  // namespace hollow
