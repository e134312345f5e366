#!/usr/bin/env bash
# varn-codex build run as the first process (pid 1) of pid namespaces of its
# own, as in containers: pids repeat there and mean nothing across
# namespaces, so a write under way is known by the lock its writer holds on
# its temporary file, never by a pid. A build beside the temporary file of a
# live writer of another namespace leaves it; beside those of killed ones
# (one named as a build killed as pid 1 used to name it) it removes them.
#   test-varn-codex-pid-one.sh VARN_CODEX HOLD_REPLACEMENT
set -euo pipefail
tool=$1
hold=$2
work=$(mktemp -d)
holder=
cleanup() {
  if [ -n "$holder" ]; then kill -KILL "$holder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private pid namespace: as root directly, otherwise inside a user
# namespace of its own.
ns=(unshare --pid --fork --mount-proc)
if ! "${ns[@]}" true 2>/dev/null; then
  ns=(unshare --user --map-root-user --pid --fork --mount-proc)
  if ! "${ns[@]}" true 2>/dev/null; then
    # A skip, as the suite's runner counts skips, only where skips are let pass.
    why="no pid namespace can be made here (unshare --pid fails, as root and with --user)"
    if [ "${VARN_ALLOW_SKIPS:-0}" = 1 ]; then echo "SKIP: $why"; exit 77; fi
    fail "$why; run as root or allow user namespaces (VARN_ALLOW_SKIPS=1 skips this test)"
  fi
fi
"${ns[@]}" sh -c '[ $$ = 1 ]' || fail "a process started by unshare is not pid 1"

"$tool" make-demo "$work/game" >/dev/null
plugins=$work/game/plugins
temps() { (cd "$plugins" && ls -A | grep '^\.varn-save-' || true); }
build() { timeout 120 "${ns[@]}" "$tool" build "$work/game" "$1" 6 100; }

# A writer that is pid 1 of its namespace holds its temporary file in plugins.
coproc HOLDER { exec "${ns[@]}" "$hold" "$plugins/held.vyr"; }
unshare_pid=$HOLDER_PID
read -r line <&"${HOLDER[0]}" || fail "the writer did not begin"
[ "$line" = held ] || fail "the writer said: $line"
holder=$(cat "/proc/$unshare_pid/task/$unshare_pid/children")
[ -n "$holder" ] || fail "the writer's process was not found"
held=$(temps)
[ -n "$held" ] || fail "the writer's temporary file is not there"

# A build as pid 1 of another namespace leaves it alone.
build first.vyr || fail "the build beside a live writer's temporary file failed"
[ "$(temps)" = "$held" ] || fail "the live writer's temporary file was touched: $(temps)"

# The writer is killed before its commit: its file stays, no longer held.
# (unshare ends once it has seen its child end.)
kill -KILL "$holder"
wait "$unshare_pid" || true
holder=
[ "$(temps)" = "$held" ] || fail "the killed writer's temporary file went: $(temps)"
# And one named as a build killed as pid 1 used to name its first one.
cp "$plugins/first.vyr" "$plugins/.varn-save-1-1" 2>/dev/null || true

# A build as pid 1 of a new namespace builds and removes both.
build second.vyr || fail "the build as pid 1 beside .varn-save-1-1 failed"
"$tool" check "$plugins/second.vyr" >/dev/null || fail "the build's archive does not check"
[ -z "$(temps)" ] || fail "stale temporary files were left: $(temps)"
[ ! -e "$plugins/held.vyr" ] || fail "the killed writer's target was made"
echo "varn-codex pid 1 checks passed"
