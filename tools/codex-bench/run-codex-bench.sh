#!/usr/bin/env bash
# Times `varn-codex list` of a large game folder against a plain reader of
# the same headers and tables, in one run, and prints the ratio.
#   tools/codex-bench/run-codex-bench.sh [RUNS]
# Builds Release without sanitizers in build-bench (VARN_BENCH_BUILD_DIR),
# makes the folder once (40 archives x 2,000 entries, 5,000 local tags in 10
# group folders) under the build dir, and alternates the two processes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VARN_BENCH_BUILD_DIR:-$root/build-bench}
runs=${1:-21}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARN_SANITIZE=OFF -DVARN_FUZZ=OFF \
  -DVARN_TESTS=OFF -DVARN_BENCH=ON >/dev/null
cmake --build "$build" -j "${VARN_JOBS:-3}" --target varn-codex codex-bench-game codex-bench-baseline \
  codex-bench-ratio >/dev/null
game=$build/codex-bench-game
if [ ! -e "$game/.complete" ]; then
  rm -rf "$game"
  "$build/tools/codex-bench/codex-bench-game" "$game"
  touch "$game/.complete"
fi
# An empty working folder: no res/prefs.txt brings a stored working set.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "game folder: $game"
"$build/tools/codex-bench/codex-bench-ratio" "$runs" "$build/tools/varn-codex/varn-codex" list "$game" -- \
  "$build/tools/codex-bench/codex-bench-baseline" "$game"
