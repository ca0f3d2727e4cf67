// Set-and-save cycles on a file store: what one settings change costs the frame
// that makes it (each Set is durable when it returns).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/Prefs.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
 public:
  BenchDir() {
    std::string tmpl = (fs::temp_directory_path() / "hollow-prefs-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void SetAndSaveInt(benchmark::State& state) {
  BenchDir dir;
  hollow::Log log;
  hollow::Prefs prefs = hollow::Prefs::Open(dir.path() / hollow::Prefs::kFileName, log);
  if (!prefs.persistent()) {
    state.SkipWithError("no file store");
    return;
  }
  int32_t coins = 0;
  for (auto _ : state) {
    prefs.SetInt("Money", ++coins);
    benchmark::DoNotOptimize(prefs.Save());
  }
  state.SetItemsProcessed(state.iterations());
}

void SetAndSaveString(benchmark::State& state) {
  BenchDir dir;
  hollow::Log log;
  hollow::Prefs prefs = hollow::Prefs::Open(dir.path() / hollow::Prefs::kFileName, log);
  if (!prefs.persistent()) {
    state.SkipWithError("no file store");
    return;
  }
  std::string name = "Player-000000";
  int n = 0;
  for (auto _ : state) {
    const std::string digits = std::to_string(++n % 1000000);
    name.replace(name.size() - digits.size(), digits.size(), digits);
    prefs.SetString("PlayerName", name);
    benchmark::DoNotOptimize(prefs.Save());
  }
  state.SetItemsProcessed(state.iterations());
}

// Save after a write-through Set has nothing left to do; this is its whole cost.
void SaveWithNothingPending(benchmark::State& state) {
  BenchDir dir;
  hollow::Log log;
  hollow::Prefs prefs = hollow::Prefs::Open(dir.path() / hollow::Prefs::kFileName, log);
  prefs.SetInt("Money", 1);
  for (auto _ : state) benchmark::DoNotOptimize(prefs.Save());
  state.SetItemsProcessed(state.iterations());
}

// Real time: the cost is mostly waiting for the disk, which CPU time does not show.
BENCHMARK(SetAndSaveInt)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SetAndSaveString)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SaveWithNothingPending);

}  // namespace

BENCHMARK_MAIN();
