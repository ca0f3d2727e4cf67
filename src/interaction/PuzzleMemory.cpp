/*
 * Runs the memory puzzle as one routine: each round draws cubes into SelectedCubes, shows them
 * green, resets their look and waits until that list is empty. The list is shared with the cubes,
 * which take themselves out of it when hit correctly and call CancelGame otherwise. Start binds
 * the cubes to this puzzle first, because an unbound cube cannot report a hit.
 */
#include "interaction/PuzzleMemory.h"

#include <algorithm>

#include "interaction/PuzzleMemorycubes.h"
#include "platform/engine/Log.h"

namespace hollow {

HOLLOW_TYPE(PuzzleMemory) {
  t.Field("Cubes", &PuzzleMemory::Cubes)
      .Field("SelectedCubes", &PuzzleMemory::SelectedCubes)
      .Field("Cubeprefab", &PuzzleMemory::Cubeprefab)
      .Field("XY", &PuzzleMemory::XY)
      .Field("CubeDistance", &PuzzleMemory::CubeDistance)
      .Field("CubeWaitStartTime", &PuzzleMemory::CubeWaitStartTime)
      .Field("RoundCount", &PuzzleMemory::RoundCount)
      .Field("Playing", &PuzzleMemory::Playing)
      .Field("lightbake", &PuzzleMemory::lightbake)
      .Field("finish", &PuzzleMemory::finish)
      .Field("winevent", &PuzzleMemory::winevent)
      .Operation("Inıtialize", &PuzzleMemory::Inıtialize)
      .Operation("StartGame", &PuzzleMemory::StartGame)
      .Operation("ClearCubes", &PuzzleMemory::ClearCubes)
      .Operation("SelectCube", &PuzzleMemory::SelectCube)
      .Operation("SuccesCube", &PuzzleMemory::SuccesCube)
      .Operation("CancelGame", &PuzzleMemory::CancelGame)
      .Operation("StartPuzzleRound", &PuzzleMemory::StartPuzzleRound);
}

void PuzzleMemory::Start() {
  Inıtialize();
}

void PuzzleMemory::Inıtialize() {
  // Both size checks only log; binding goes on with the cubes present, and PickRange later keeps
  // the draws inside them.
  if (Cubes.size() < kCubeCount)
    log().Error(describe() + ": " + std::to_string(Cubes.size()) + " cubes, " +
                std::to_string(kCubeCount) + " expected; the puzzle binds what there is");
  if (XY < 1 ||
      static_cast<size_t>(XY) * static_cast<size_t>(XY) > std::min(Cubes.size(), kCubeCount))
    log().Error(describe() + ": XY " + std::to_string(XY) +
                " does not fit the cubes; the rounds pick among the bound cubes only");
  if (!lightbake) log().Warning(describe() + ": no lightbake; the room's light stays as it is");
  const size_t count = std::min(Cubes.size(), kCubeCount);
  for (size_t i = 0; i < count; ++i) {
    if (PuzzleMemorycubes* cube = Cubes[i].get())
      cube->SETCUBE(this);
    else
      log().Error(describe() + ": cube " + std::to_string(i) + " is missing");
  }
}

int32_t PuzzleMemory::PickRange() const {
  // Computed in 64 bits so that a large XY cannot overflow, with a negative XY counted as 0. XY 3
  // with 25 cubes gives 9; XY 6 with 30 cubes gives 36, cut to 25.
  const int64_t grid = static_cast<int64_t>(std::max(XY, 0)) * std::max(XY, 0);
  const int64_t bound = static_cast<int64_t>(std::min(Cubes.size(), kCubeCount));
  return static_cast<int32_t>(std::min(grid, bound));
}

void PuzzleMemory::StartGame() {
  // CancelGame clears Playing, so a failed puzzle can be started again; a solved one keeps both
  // flags set.
  if (Playing || finish) return;
  game_ = StartRoutine(Game());
}

Routine PuzzleMemory::Game() {
  Playing = true;
  CubeWaitStartTime = 2;
  int32_t round = 0;
  while (round < RoundCount) {
    // Both ends are included, so a round asks for 5 to 14 cubes.
    const int32_t target = std::uniform_int_distribution<int32_t>(5, 14)(random_);
    ClearCubes();
    SelectedCubes.clear();
    const int32_t range = PickRange();
    // Duplicates and missing cubes use up attempts too, and the limit of 100 ends the loop when
    // the target cannot be reached. With a range of 4, for example, at most 4 cubes are lit,
    // although the target is at least 5.
    for (int attempt = 0;
         attempt < 100 && range > 0 && static_cast<int32_t>(SelectedCubes.size()) < target;
         ++attempt) {
      const int32_t index = std::uniform_int_distribution<int32_t>(0, range - 1)(random_);
      PuzzleMemorycubes* cube = Cubes[static_cast<size_t>(index)].get();
      if (!cube) continue;
      if (std::none_of(SelectedCubes.begin(), SelectedCubes.end(),
                       [cube](const auto& c) { return c.get() == cube; }))
        SelectedCubes.emplace_back(cube);
    }
    SelectCube();
    co_await Seconds(CubeWaitStartTime);
    // The display time starts at 2 seconds and shrinks each round to about 1.67, then 1.39.
    CubeWaitStartTime /= 1.2f;
    // Resets only the look and usability of the cubes; SelectedCubes still holds the answer.
    ClearCubes();
    StartPuzzleRound();
    // A wrong hit stops this routine through CancelGame, so the lines below run only after a
    // correct round. If no cube could be drawn, the list is already empty and the round passes.
    co_await Until([this] { return SelectedCubes.empty(); });
    SuccesCube();
    co_await Seconds(1);
    round += 1;
  }
  co_await Seconds(1);
  finish = true;
  // Solved for good: no cube can fail it any more.
  for (const auto& cube : Cubes)
    if (PuzzleMemorycubes* c = cube.get()) c->setCanInteract(false);
  winevent.Invoke();
  log().Info("WİN");
}

void PuzzleMemory::ClearCubes() {
  for (const auto& cube : Cubes) {
    PuzzleMemorycubes* c = cube.get();
    if (!c) continue;
    c->Clear();
    c->setCanInteract(true);
    if (lightbake) lightbake->NormalLight();
  }
}

void PuzzleMemory::SelectCube() {
  for (const auto& cube : SelectedCubes)
    if (PuzzleMemorycubes* c = cube.get()) c->Green();
}

void PuzzleMemory::SuccesCube() {
  for (const auto& cube : Cubes) {
    PuzzleMemorycubes* c = cube.get();
    if (!c) continue;
    c->Green();
    if (lightbake) lightbake->GreenLight();
  }
}

void PuzzleMemory::CancelGame() {
  // SelectedCubes keeps its leftovers here; the next game empties it before drawing.
  Playing = false;
  StopRoutine(game_);
  game_ = {};
  for (const auto& cube : Cubes) {
    PuzzleMemorycubes* c = cube.get();
    if (!c) continue;
    c->Red();
    c->setCanInteract(false);
    if (lightbake) lightbake->RedLight();
  }
}

void PuzzleMemory::StartPuzzleRound() {}

}  // namespace hollow
