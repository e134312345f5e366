#!/usr/bin/env bash
# Runs a build folder's tests under a virtual X server and fails when any test
# fails, when none was found, or when a test skipped itself (the scripts that
# call this provide everything the tests need; VARN_ALLOW_SKIPS=1 lets skips
# pass), and fails after any run that left /dev/null a file (check-machine.sh).
#   ctest-under-x.sh BUILD JOBS [CTEST ARGUMENTS...]
set -euo pipefail
build=$1 jobs=$2
shift 2
# Whatever the tests did, the machine must be as they found it.
here=$(dirname "$0")
trap 'code=$?; bash "$here/check-machine.sh" "the tests of $build" || code=1; exit $code' EXIT
# Every GoogleTest binary reports its cases here, so skipped ones can be found.
results="$(cd "$build" && pwd)/test-results"
rm -rf "$results"
mkdir -p "$results"
export GTEST_OUTPUT="xml:$results/"
bash "$(dirname "$0")/../tests/own_display.sh" \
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
