#!/usr/bin/env bash
# The programs on a machine that limits them, under an X server:
# - varn-codex build under a file-size limit fails with a message and the
#   reason, exit code 1, never a signal, and leaves no archive;
# - Varn64 started with a stored window size of 16384 x 16384 opens within
#   the screen, so its boxes are on screen;
# - under a file-size limit a save fails with the file and the reason in the
#   box, the file on disk is as it was and the program goes on; the
#   preferences that cannot be written at exit are named on standard error.
# A screenshot of every state is kept in SHOTS.
#   limits_session.sh VARN64 VARN_CODEX CLOSE_WINDOW RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 codex=$2 close_window=$3 res=$4 shots=$5
source "$(dirname "$0")/program_session.sh" "$codex" "$res" game
rm -rf "$shots"
mkdir -p "$shots"
cd "$work"

# ---- varn-codex build under a file-size limit.
set +e
prlimit --fsize=100 "$codex" build game limited.vdat 1 1 >build-out.txt 2>build-err.txt
code=$?
set -e
[ "$code" = 1 ] || fail "build under a file-size limit ended with $code: $(cat build-err.txt)"
grep -q "the archive 'limited.vdat' could not be built: '.*limited.vdat': File too large" build-err.txt ||
  fail "build message: $(cat build-err.txt)"
[ -z "$(ls -A game/plugins | grep -e limited -e '^\.varn-save-')" ] || fail "the failed build left files: $(ls -A game/plugins)"

# ---- Varn64 with a window larger than the screen, under a file-size limit
# smaller than the new script's file.
printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 16384\nOsWindowSizeY 16384\n' >res/prefs.txt
prefs_before=$(md5sum <res/prefs.txt)
CI=1 VARN_DIALOGS=cancel ASAN_OPTIONS=detect_leaks=0 prlimit --fsize=64 "$varn" >stdout.txt 2>stderr.txt &
pid=$!
program_window
alive() { kill -0 "$pid" 2>/dev/null || fail "Varn64 ended: $(tail -5 stderr.txt)"; }
keys() { alive; xdotool windowfocus --sync "$id" key --delay 120 "$@"; }
drawn() { [ "$(convert "$shots/$1.png" -format '%[fx:maxima.r>0.1]' info:)" = 1 ]; }
# The window is drawn (it may not be viewable at once).
start_drawn() { alive; import -silent -window "$id" "$shots/01-start.png" 2>/dev/null && drawn 01-start; }
until_true start_drawn || fail "the window was never drawn"
settle  # (its log cannot grow past the limit: no main-loop line to wait for)
steady_shot 01-start 300x200+100+200 || fail "the window kept changing after the start"
read -r w h < <(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p')
[ "$w" -le 1280 ] && [ "$h" -le 1024 ] || fail "the window is ${w}x${h}, larger than the 1280x1024 screen"

# New Script (File, fifth entry), named and typed, then Ctrl+S.
xdotool mousemove --window "$id" 12 10 click 1
keys Down Down Down Down Down Down Return
type_text "Limited Script"
keys Return
editor_open() { [ "$(differing 01-start "$1" 300x200+100+200)" -gt 200 ]; }
until_shot 02-script-editor editor_open 02-script-editor || fail "the script editor did not open"
type_text "print limits"
centre=400x120+440+450
steady_shot 03-typed $centre || fail "the script editor kept changing"
keys ctrl+s
changed() { [ "$(differing 03-typed "$1" $centre)" -gt 200 ]; }
until_shot 04-save-refused changed 04-save-refused || fail "no box after the refused save"
alive
[ -z "$(find game/local -name 'Limited Script')" ] || fail "the refused save wrote a file"
[ -z "$(find game/local -name '.varn-save-*')" ] || fail "a temporary file was left"
keys Return

# The quit box is on screen: Quit, then Discard for the script.
timeout 10 "$close_window" "$id" || fail "could not send the close request"
until_shot 05-quit-box changed 05-quit-box || fail "no quit box"
keys Return
# (The quit box, gone, is not the question.)
asked() { changed "$1" && [ "$(differing 05-quit-box "$1" $centre)" -gt 200 ]; }
until_shot 06-save-question asked 06-save-question || fail "no save question"
# "Discard", the middle button of the box centred on the 1280 x 1024 screen.
xdotool mousemove --window "$id" 640 542 click 1
ended_well any-log
grep -q "Couldn't write the preferences: 'res/prefs.txt': File too large" stderr.txt ||
  fail "the preferences failure was not reported: $(tail -5 stderr.txt)"
[ "$(md5sum <res/prefs.txt)" = "$prefs_before" ] || fail "the preferences file changed"
[ -z "$(find game/local -name 'Limited Script')" ] || fail "the discarded script was written"
echo "limits session complete; screenshots in $shots"
