#!/usr/bin/env bash
# Starts Varn64 on the demo game under an X server, screenshots its splash
# and compares the picture with res/varn.bmp, waits for the splash to end,
# then quits the way a person does: the window's close button, then "Quit"
# in the quit box (Return on its focused first button). Every wait has a
# deadline; the program is killed if it outlives the test.
#   splash_screenshot.sh VARN64 VARN_CODEX CLOSE_WINDOW RES_DIR
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 codex=$2 close_window=$3 res=$4
source "$(dirname "$0")/program_session.sh" "$codex" "$res" demo-game
printf 'VyrmPath "demo-game/"\nShowSplash 2\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"

cd "$work"
start_program "$varn"

read -r pw ph < <(identify -format '%w %h\n' res/varn.bmp)
[ "$pw" -gt 0 ] && [ "$ph" -gt 0 ] || fail "res/varn.bmp has no size"
# The splash is centred in the 1024 x 768 client area.
ox=$(((1024 - pw) / 2)) oy=$(((768 - ph) / 2))
# Points of the picture: its frame, its sky, the middle of its "V" and a corner.
points=("1 1" "$((pw / 2)) 10" "$((pw / 2)) $((ph / 2))" "$((pw - 10)) $((ph - 10))" "20 $((ph / 2))")
matches() {
  local shot=$1
  for p in "${points[@]}"; do
    set -- $p
    close_to "$(pixel res/varn.bmp "$1" "$2")" "$(pixel "$shot" $((ox + $1)) $((oy + $2)))" || return 1
  done
}

shown() {
  kill -0 "$pid" 2>/dev/null || fail "Varn64 ended during start-up: $(cat stderr.txt)"
  import -silent -window "$id" shot.png 2>/dev/null && matches shot.png
}
until_true shown || fail "the splash picture never appeared"
cp shot.png "${VARN_SPLASH_SHOT:-/dev/null}" 2>/dev/null || true
echo "splash shown: picture ${pw}x${ph} at ($ox, $oy)"

# It fades and ends by itself (2.5 s after it appeared by the program's clock,
# which test_app checks with a clock of its own): then its centre shows the
# desktop, as a point beside it does. A quit asked for while it is up is
# refused; quit_through_quit_box asks again until the quit box shows.
start=$SECONDS
ended() {
  import -silent -window "$id" shot.png 2>/dev/null || return 1
  close_to "$(pixel shot.png $((ox + pw / 2)) $((oy + ph / 2)))" "$(pixel shot.png $((ox - 20)) $((oy + ph / 2)))"
}
until_true ended || fail "the splash did not end"
echo "splash ended about $((SECONDS - start)) s after it was first seen"

quit_through_quit_box
grep -q '^ShowSplash 2$' res/prefs.txt || fail "ShowSplash 2 was not kept: $(cat res/prefs.txt)"
echo "quit through the quit box; log and preferences complete"
