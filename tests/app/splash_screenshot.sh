#!/usr/bin/env bash
# Starts Varn64 on the demo game under an X server, screenshots its splash
# and compares the picture with res/varn.bmp, waits for the splash to end,
# then quits the way a person does: the window's close button, then "Quit"
# in the quit box (Return on its focused first button). Started again, it is
# sent the close request while its splash is up: the splash ends and the quit
# box follows. Every wait has a deadline; the program is killed if it
# outlives the test. Every frame up to the splash, the splash, the end and
# the quit boxes are kept in SHOTS.
#   splash_screenshot.sh VARN64 VARN_CODEX CLOSE_WINDOW NEXT_FRAME RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 codex=$2 close_window=$3 next_frame=$4 res=$5 shots=$6
source "$(dirname "$0")/program_session.sh" "$codex" "$res" demo-game
rm -rf "$shots"
mkdir -p "$shots"
printf 'VyrmPath "demo-game/"\nShowSplash 2\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"

cd "$work"
read -r pw ph < <(identify -format '%w %h\n' res/varn.bmp)
[ "$pw" -gt 0 ] && [ "$ph" -gt 0 ] || fail "res/varn.bmp has no size"
# The splash is centred in the 1024 x 768 client area.
ox=$(((1024 - pw) / 2)) oy=$(((768 - ph) / 2))
# Points of the picture: its frame, its sky, the middle of its "V" and a corner.
points=("1 1" "$((pw / 2)) 10" "$((pw / 2)) $((ph / 2))" "$((pw - 10)) $((ph - 10))" "20 $((ph / 2))")
# The colours of points of an image, one "r g b" line each, in one pass.
#   colours FILE DX DY: the points moved by (DX, DY)
colours() {
  local file=$1 format="" p
  for p in "${points[@]}"; do
    set -- $p
    local x=$(($1 + ${dx:-0})) y=$(($2 + ${dy:-0}))
    format+="%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] %[fx:int(255*p{$x,$y}.b+0.5)]\n"
  done
  convert "$file" -format "$format" info:
}
mapfile -t picture < <(colours res/varn.bmp)
[ "${#picture[@]}" = "${#points[@]}" ] || fail "could not read res/varn.bmp"
# Whether a frame shows the picture: at every point, the picture blended
# with one alpha (at least a quarter) over what lies under the splash, the
# first frame drawn (bright.png; black before there is one) darkened as much
# as the desktop beside the splash is now. The splash fades out by the program's clock, which runs on
# while the test looks at a frame with the program stopped; on a loaded
# machine the fade can have begun before the first frame of the splash is
# looked at.   shows_picture FILE DESKTOP-NOW DESKTOP-BRIGHT
shows_picture() {
  local seen under=()
  mapfile -t seen < <(dx=$ox dy=$oy colours "$1")
  [ "${#seen[@]}" = "${#points[@]}" ] || return 1
  if [ -f bright.png ]; then mapfile -t under < <(dx=$ox dy=$oy colours bright.png); fi
  [ "${#under[@]}" = "${#points[@]}" ] || mapfile -t under < <(for p in "${points[@]}"; do echo 0 0 0; done)
  printf '%s\n' "$2" "${3:-$2}" "${picture[@]}" "${under[@]}" "${seen[@]}" | awk -v n="${#points[@]}" '
    { for (c = 1; c <= 3; c++) v[NR, c] = $c }
    END {
      now = v[1, 1] + v[1, 2] + v[1, 3]; was = v[2, 1] + v[2, 2] + v[2, 3]
      k = was > 0 ? now / was : 1
      for (i = 0; i < n; i++) for (c = 1; c <= 3; c++) {
        p = v[3 + i, c]; b = k * v[3 + n + i, c]; s = v[3 + 2 * n + i, c]
        num += (s - b) * (p - b); den += (p - b) * (p - b)
      }
      if (den == 0) exit 1
      a = num / den
      if (a < 0.25 || a > 1.02) exit 1
      for (i = 0; i < n; i++) for (c = 1; c <= 3; c++) {
        p = v[3 + i, c]; b = k * v[3 + n + i, c]; s = v[3 + 2 * n + i, c]
        d = a * p + (1 - a) * b - s
        if (d > 5 || d < -5) exit 1
      }
    }'
}

# The splash stays 2.5 s by the program's clock, however busy the machine,
# and a slow (emulated, loaded) program may draw only a frame or two of it.
# So the program is stopped once its window is there, and let run one frame
# at a time (next_frame): each frame it presents is looked at while the
# program is stopped, until one shows the picture. The splash dims the
# desktop beside it; a frame with the desktop bright again after a dimmed one
# means that the splash came and went without its picture.
#   see_splash NAME: starts the program and lets it run to the first frame
# that shows the picture, which it keeps in $shots/NAME-frame-NNN.png; the
# program is left stopped there.
see_splash() {
  local name=$1
  CI=1 VARN_DIALOGS=cancel ASAN_OPTIONS=detect_leaks=0 "$varn" >stdout.txt 2>stderr.txt &
  pid=$!
  program_window
  kill -STOP "$pid"
  bx=$((ox - 20)) by=$((oy + ph / 2))
  bright="" dimmed=0 frames=0
  rm -f bright.png
  local end=$((SECONDS + wait_seconds)) desktop
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "Varn64 ended during start-up: $(cat stderr.txt)"
    # A window not yet mapped has no picture to take.
    if import -silent -window "$id" shot.png 2>/dev/null; then
      frames=$((frames + 1))
      cp shot.png "$shots/$name-frame-$(printf %03d $frames).png"
      desktop=$(pixel shot.png "$bx" "$by")
      shows_picture shot.png "$desktop" "$bright" && break
      if [ -z "$bright" ]; then
        # the first frame drawn
        if [ "$desktop" != "0 0 0" ]; then bright=$desktop; cp shot.png bright.png; fi
      elif ! close_to "$desktop" "$bright"; then
        dimmed=1
      elif [ "$dimmed" = 1 ]; then
        fail "the splash ended without its picture being seen ($shots/$name-frame-$(printf %03d $frames).png)"
      fi
    fi
    [ $SECONDS -lt $end ] || fail "the splash picture never appeared"
    "$next_frame" "$id" "$pid" $((end - SECONDS + 1)) || fail "the splash picture never appeared (no new frame)"
  done
}
see_splash start
kill -CONT "$pid"
cp shot.png "$shots/splash.png"
echo "splash shown in frame $frames: picture ${pw}x${ph} at ($ox, $oy)"

# It fades and ends by itself (2.5 s after it appeared by the program's clock,
# which test_app checks with a clock of its own): then its centre shows the
# desktop, as a point beside it does, and that point is no longer dimmed as
# under the splash (its last frames, faded out, show the dimmed desktop at
# both points while it still holds the program). Then the close button
# brings the quit box (quit_through_quit_box).
under_splash=$(pixel "$shots/splash.png" "$bx" "$by")
start=$SECONDS
ended() {
  import -silent -window "$id" shot.png 2>/dev/null || return 1
  local x=$((ox + pw / 2)) y=$((oy + ph / 2)) beside=$((ox - 20)) both
  mapfile -t both < <(convert shot.png -format "%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] \
%[fx:int(255*p{$x,$y}.b+0.5)]\n%[fx:int(255*p{$beside,$y}.r+0.5)] %[fx:int(255*p{$beside,$y}.g+0.5)] \
%[fx:int(255*p{$beside,$y}.b+0.5)]\n" info:)
  [ "${#both[@]}" = 2 ] && close_to "${both[0]}" "${both[1]}" && ! close_to "${both[1]}" "$under_splash"
}
until_true ended || fail "the splash did not end"
cp shot.png "$shots/ended.png"
echo "splash ended about $((SECONDS - start)) s after it was first seen"

quit_through_quit_box
grep -q '^ShowSplash 2$' res/prefs.txt || fail "ShowSplash 2 was not kept: $(cat res/prefs.txt)"
echo "quit through the quit box; log and preferences complete"
cp "$work/quit-box.png" "$shots/quit-box.png"

# A close request while the splash is up (sent while the program is stopped
# on a frame of it) ends the splash, and the quit box follows: the middle of
# the window becomes the quit box seen above. Return on its first button
# quits.
see_splash close
cp shot.png "$shots/close-splash.png"
timeout 10 "$close_window" "$id" || fail "could not send the close request"
kill -CONT "$pid"
read -r w h < <(identify -format '%w %h\n' "$work/quit-box.png")
middle="200x60+$((w / 2 - 100))+$((h / 2 - 30))"
convert "$work/quit-box.png" -crop "$middle" +repage quit-middle.png
quit_box_shown() {
  import -silent -window "$id" shot.png 2>/dev/null || return 1
  convert shot.png -crop "$middle" +repage middle.png
  local d
  d=$(compare -metric AE -fuzz 2% middle.png quit-middle.png null: 2>&1 || true)
  [ "${d%%.*}" -lt 20 ] 2>/dev/null
}
until_true quit_box_shown || {
  cp shot.png "$shots/close-last.png"
  fail "no quit box after a close request during the splash ($shots/close-last.png)"
}
cp shot.png "$shots/close-quit-box.png"
timeout 10 xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
ended_well
echo "a close request during the splash ended it; quit through the quit box that followed"
