#!/usr/bin/env bash
# Builds the libFuzzer targets (protocol decoder, room service) with clang in build-fuzz
# and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS]    total running time, shared by the targets (default 60)
set -euo pipefail

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 2 ]; then
  echo "fuzz.sh: SECONDS must be a whole number of at least 2, not '$seconds'" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHOLLOW_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_protocol fuzz_service fuzz_seeds
"$build/fuzz/fuzz_seeds" "$build/corpus"

each=$((seconds / 2))
status=0
for target in protocol service; do
  echo "== fuzz_$target for ${each}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$each" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$build/corpus/$target" || status=1
done
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: a target failed; the input that did it is in $build/crash-*" >&2
fi
exit "$status"
