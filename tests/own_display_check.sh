#!/usr/bin/env bash
# Checks own_display.sh, under which the desktop tests run side by side:
# servers started at the same moment each get a display of their own, the
# command runs there with DISPLAY set, the server repeats no held key, its
# exit code comes back, and the server is gone once the command has ended.
#   own_display_check.sh OWN_DISPLAY AUTO_REPEAT
set -euo pipefail
own=$1 auto_repeat=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/own-display-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Six at once, each also asked for its screen and its auto-repeat through
# its own connections. Each command holds its server until all six have
# written their line: a server that ended early would rightly free its
# number for the next one, and two displays could then be the same without
# any two servers sharing one.
pids=()
for i in 1 2 3 4 5 6; do
  # The server's process id from its lock file, to see it gone afterwards.
  bash "$own" sh -c 'echo "$DISPLAY $(tr -d " " </tmp/.X${DISPLAY#:}-lock) $(xdotool getdisplaygeometry) $("$0")" >"$1.part" &&
    mv "$1.part" "$1" && while [ ! -e "$2" ] && [ -e "$1" ]; do sleep 0.05; done' \
    "$auto_repeat" "$work/out$i" "$work/go" 2>"$work/err$i" &
  pids+=($!)
done
# All six lines there (or a run ended without one), then let them all end.
for i in 1 2 3 4 5 6; do
  while [ ! -e "$work/out$i" ] && kill -0 "${pids[$((i - 1))]}" 2>/dev/null; do sleep 0.05; done
done
touch "$work/go"
for i in 1 2 3 4 5 6; do
  wait "${pids[$((i - 1))]}" || fail "run $i ended with $?: $(cat "$work/err$i")"
  [ -e "$work/out$i" ] || fail "run $i wrote no line: $(cat "$work/err$i")"
done
displays=$(cut -d' ' -f1 "$work"/out* | sort)
echo "displays: $(echo $displays)"
[ "$(echo "$displays" | grep -c '^:[0-9][0-9]*$')" = 6 ] || fail "not six displays: $(cat "$work"/out*)"
[ "$(echo "$displays" | sort -u | wc -l)" = 6 ] || fail "two runs shared a display: $displays"
for i in 1 2 3 4 5 6; do
  grep -q ' 1280 1024 ' "$work/out$i" || fail "run $i: no 1280 x 1024 screen: $(cat "$work/out$i")"
  grep -q ' off$' "$work/out$i" || fail "run $i: the server repeats held keys: $(cat "$work/out$i")"
done
# Each server ended with its command.
for server in $(cut -d' ' -f2 "$work"/out*); do
  [ "$server" -gt 0 ] || fail "no server process id: $(cat "$work"/out*)"
  if kill -0 "$server" 2>/dev/null; then fail "the server $server is still running"; fi
done
# The command's exit code is passed on.
set +e
bash "$own" sh -c 'exit 7'
code=$?
set -e
[ "$code" = 7 ] || fail "exit code $code, not 7"
echo "six servers side by side, none repeating keys, each ended with its command; exit codes pass"
