#!/usr/bin/env bash
# Builds the test suite for 32-bit x86 (UBSan; AddressSanitizer's shadow
# memory does not fit the emulated 32-bit address space) and runs it under a
# virtual X server, so that faults that only show with 4-byte pointers or a
# 32-bit `long` are caught. With VARN_COMPARE_BUILD naming a 64-bit build
# folder (tools/run-tests.sh's build-test), the suite also compares the files
# both builds write for the same input, byte for byte.
# Extra arguments go to ctest; VARN_JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps-32.sh
build=${VARN_TEST32_BUILD_DIR:-build-test-32}
jobs=${VARN_JOBS:-$(nproc)}
compare=()
if [ -n "${VARN_COMPARE_BUILD:-}" ]; then compare=(-DVARN_COMPARE_BUILD="$(cd "$VARN_COMPARE_BUILD" && pwd)"); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/tools/i386-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=OFF -DVARN_UBSAN=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${compare[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# Under qemu's emulation, Mesa's rasteriser compiles its code for the CPU
# qemu shows; with every extension qemu can emulate, some of that code draws
# wrongly or crashes. A Core 2 (SSE2 to SSSE3) is emulated faithfully.
if [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then export QEMU_CPU=${QEMU_CPU:-core2duo,-lm,-syscall}; fi
bash tools/ctest-under-x.sh "$build" "$jobs" "$@"
