#!/usr/bin/env bash
# Installs what is missing and builds the 32-bit x86 program build-32/app/Varn
# from the same sources as Varn64, with its own res folder build-32/res.
# `--run` then starts it from build-32, as run-varn.sh starts Varn64 (with the
# demo game folder when no game folder is stored).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps-32.sh
build=${VARN_BUILD32_DIR:-build-32}
jobs=${VARN_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/i386-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_TESTS=OFF -DVARN_SANITIZE=OFF -DVARN_FUZZ=OFF -DVARN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
file "$build/app/Varn"
if [ "${1:-}" = "--run" ]; then
  if ! grep -qs '^VyrmPath ' "$build/res/prefs.txt"; then
    [ -d "$build/demo-game" ] || tools/make-demo-game "$build/demo-game" "$build/tools/demo-game/varn-demo-game" >/dev/null
    printf 'VyrmPath "demo-game/"\n' >>"$build/res/prefs.txt"
  fi
  cd "$build"
  # Emulated (see run-tests-32.sh): a CPU whose emulation Mesa's rasteriser can trust.
  if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then export QEMU_CPU=${QEMU_CPU:-core2duo,-lm,-syscall}; fi
  exec ./app/Varn
fi
