#!/usr/bin/env bash
# Runs a command under a virtual X server of its own:
#   own_display.sh COMMAND [ARGUMENTS...]
# Xvfb picks a free display number itself and writes it to us (-displayfd),
# so any number of these may start at once without a race over the number.
# Keyboard focus, pointer, clipboard and window stacking are the command's
# alone, so the tests that drive the real program can run beside others.
# The server repeats no key (-r): a key whose press and release reach it far
# apart on a busy machine is one press, as the test sent it; a test that
# holds a key to see it repeat turns auto-repeat on for itself.
# The server ends with the command; the command's exit code is ours.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: own_display.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }
fifo=$(mktemp -u "${TMPDIR:-/tmp}/own-display-XXXXXX")
mkfifo "$fifo"
server=
cleanup() {
  rm -f "$fifo"
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -r -nolisten tcp -noreset 3>"$fifo" 2>"$fifo.log" &
server=$!
# The number arrives once the server accepts connections; a server that
# cannot start closes the pipe without one.
number=
if ! read -r -t 120 number <"$fifo" || [ -z "$number" ]; then
  echo "own_display.sh: Xvfb did not start: $(tail -3 "$fifo.log" 2>/dev/null)" >&2
  rm -f "$fifo.log"
  exit 1
fi
rm -f "$fifo.log"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
set +e
"$@"
code=$?
set -e
exit "$code"
