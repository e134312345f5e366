#!/bin/sh
# Answers a desktop dialog under a virtual X server, again and again until it
# is gone, so a key lost while the dialog was still settling does no harm.
#   answer_dialog.sh [--until OTHER] TITLE PREKEYS TEXT KEYS
# Waits for the window titled TITLE, then until it is gone (or a window
# titled OTHER is shown): focuses it, presses PREKEYS (if any), types TEXT
# (if any) and presses KEYS, each handled by the dialog before the next
# (settle_window from VARN_SETTLE_WINDOW: the dialog's event loop answers its
# pings), then gives the dialog a while to close before answering again.
# Gives up after VARN_ANSWER_DEADLINE seconds (the test's own deadline).
until=""
if [ "$1" = "--until" ]; then until=$2; shift 2; fi
title=$1; prekeys=$2; text=$3; keys=$4
end=$(($(date +%s) + ${VARN_ANSWER_DEADLINE:?the test sets the deadline}))
find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
settle() { [ -n "${VARN_SETTLE_WINDOW:-}" ] && "$VARN_SETTLE_WINDOW" "$1" 30 2>/dev/null; return 0; }
in_time() { [ "$(date +%s)" -lt "$end" ]; }
finished() {
  [ -z "$(find_window "$title")" ] && return 0
  [ -n "$until" ] && [ -n "$(find_window "$until")" ] && return 0
  return 1
}
# No "timeout" wrapper, which would leave the process group that the test
# ends afterwards.
while [ -z "$(find_window "$title")" ]; do
  in_time || exit 1
  sleep 0.1
done
while in_time; do
  id=$(find_window "$title")
  finished && exit 0
  xdotool windowfocus --sync "$id"
  settle "$id"
  if [ -n "$prekeys" ]; then xdotool key --delay 100 $prekeys; settle "$id"; fi
  if [ -n "$text" ]; then xdotool type --delay 15 "$text"; settle "$id"; fi
  xdotool key --delay 150 $keys
  # The dialog closes once it has handled the keys; five seconds without
  # that mean a key was lost.
  n=0
  while [ $n -lt 50 ] && ! finished; do
    n=$((n + 1))
    sleep 0.1
  done
done
exit 1
