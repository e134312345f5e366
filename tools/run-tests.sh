#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan,
# and runs the whole test suite under a virtual X server; then builds the
# suite for 32-bit x86 and runs it too (tools/run-tests-32.sh), comparing the
# files the 32-bit Varn writes with what this build's Varn64 writes.
# VARN_TESTS_32=0 runs the 64-bit suite alone.
#
# Fails when the build fails, when any test fails, when no test was found, and
# when a test skipped itself (this script provides everything the tests need:
# a display, OpenGL, xdotool, ImageMagick). VARN_ALLOW_SKIPS=1 lets skips pass;
# VARN_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
build=${VARN_TEST_BUILD_DIR:-build-test}
jobs=${VARN_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
# The sanitizer options are in every test's own environment (tests/CMakeLists.txt),
# so this run and a plain ctest agree.
bash tools/ctest-under-x.sh "$build" "$jobs" "$@"
if [ "${VARN_TESTS_32:-1}" != "0" ]; then
  VARN_COMPARE_BUILD="$build" bash tools/run-tests-32.sh "$@"
fi
