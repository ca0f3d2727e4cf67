#!/usr/bin/env bash
# The include-order check passes the tree and fails its fixture on the one forbidden line.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/../../scripts/check_includes.py"
fail() { echo "FAIL: $*"; exit 1; }

python3 "$script" "$here/../.." >/dev/null || fail "the source tree breaks its own order"

out="$(python3 "$script" "$here/include_fixture")"
status=$?
[ $status -eq 1 ] || fail "fixture: exit $status, expected 1"
echo "$out" | grep -q '^src/platform/engine/Clock.h:2: platform/engine may not include "game/Rules.h"' \
  || fail "fixture: the forbidden include is not named: $out"
echo "$out" | grep -q 'game/Rules.h:' && fail "fixture: the allowed include was refused: $out"
echo "ok"
