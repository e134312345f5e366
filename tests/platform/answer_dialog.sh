#!/bin/sh
# Answers a desktop dialog under a virtual X server, again and again until it
# is gone, so a key lost while the dialog was still settling does no harm.
#   answer_dialog.sh [--until OTHER] TITLE PREKEYS TEXT KEYS
# Waits for the window titled TITLE, then up to 15 times: focuses it, presses
# PREKEYS (if any), types TEXT (if any) and presses KEYS; stops when TITLE is
# no longer shown, or when a window titled OTHER is.
until=""
if [ "$1" = "--until" ]; then until=$2; shift 2; fi
title=$1; prekeys=$2; text=$3; keys=$4
find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
# Wait for the window (at most 15 s); no "timeout" wrapper, which would leave
# the process group that the test ends afterwards.
n=0
while [ -z "$(find_window "$title")" ]; do
  n=$((n + 1))
  [ $n -gt 75 ] && exit 1
  sleep 0.2
done
i=0
while [ $i -lt 15 ]; do
  i=$((i + 1))
  id=$(find_window "$title")
  [ -z "$id" ] && exit 0
  [ -n "$until" ] && [ -n "$(find_window "$until")" ] && exit 0
  xdotool windowfocus --sync "$id" sleep 0.4
  [ -n "$prekeys" ] && xdotool key --delay 100 $prekeys
  [ -n "$text" ] && xdotool type --delay 15 "$text"
  xdotool sleep 0.2 key --delay 150 $keys
  sleep 0.8
done
exit 1
