#!/usr/bin/env bash
# Installs what is missing, builds Varn64 and starts it from the build folder,
# where the generated res folder lies.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
build=${VARN_BUILD_DIR:-build}
jobs=${VARN_JOBS:-$(nproc)}
# Every option given, so a build folder configured by hand before is reset.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_TESTS=OFF \
  -DVARN_SANITIZE=OFF -DVARN_FUZZ=OFF -DVARN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
# With no game folder stored in the preferences, the editor opens a small demo
# game folder made in the build folder.
if ! grep -qs '^VyrmPath ' "$build/res/prefs.txt"; then
  [ -d "$build/demo-game" ] || tools/make-demo-game "$build/demo-game" "$build/tools/demo-game/varn-demo-game" >/dev/null
  mkdir -p "$build/res"
  printf 'VyrmPath "demo-game/"\n' >>"$build/res/prefs.txt"
fi
cd "$build"
exec ./app/Varn64
