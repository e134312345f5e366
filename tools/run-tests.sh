#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UBSan,
# and runs the whole test suite under a virtual X server.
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
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
# The sanitizer options are in every test's own environment (tests/CMakeLists.txt),
# so this run and a plain ctest agree.
# Every GoogleTest binary reports its cases here, so skipped ones can be found.
results="$(cd "$build" && pwd)/test-results"
rm -rf "$results"
mkdir -p "$results"
export GTEST_OUTPUT="xml:$results/"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
skipped=$(grep -ho '<testcase name="[^"]*"[^>]*result="skipped"[^>]*classname="[^"]*"' "$results"/*.xml 2>/dev/null |
  sed 's/^<testcase name="\([^"]*\)".*classname="\([^"]*\)"$/\2.\1/' || true)
if [ -n "$skipped" ]; then
  echo "Tests skipped themselves:"
  echo "$skipped" | sed 's/^/  /'
  if [ "${VARN_ALLOW_SKIPS:-0}" != "1" ]; then
    echo "A skipped test proves nothing; fix the environment or set VARN_ALLOW_SKIPS=1."
    exit 1
  fi
fi
