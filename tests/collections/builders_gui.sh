#!/usr/bin/env bash
# Drives both collection builders in the real program as a person would:
# Tools > "Build Standard Collection" builds a collection from ImageMagick
# renders (fields typed, the folder picked through "..." with the scripted
# chooser); the collection is then packed into a plugin archive, and Tools >
# "Build High-Res Collection" first asks for a scale the renders at twice the
# size do not reach (the local file stays byte-identical), then for 2. The
# tag files are checked with read_collection; a screenshot of every state is
# kept in SHOTS. Every wait has a deadline; the program is killed if it
# outlives the test.
#   builders_gui.sh VARN64 VARN_CODEX CLOSE_WINDOW READ_COLLECTION RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 codex=$2 close_window=$3 read_collection=$4 res=$5 shots=$6
tests=$(cd "$(dirname "$0")/.." && pwd)
# The scratch installation folder $work with the demo game "game", fail().
source "$tests/app/program_session.sh" "$codex" "$res" game
mkdir -p "$shots"
rm -f "$shots"/*.png
printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"

# Renders: a walking figure, 4 views x 2 frames, two colours with sharp
# edges; w6 repeats w2 at another place. The same at twice the size, every
# pixel doubled.
renders=$work/renders high=$work/highres
mkdir -p "$renders/Walk(4,2)" "$high/Walk"
colours=("rgb(200,30,40)" "rgb(30,160,60)" "rgb(40,60,210)" "rgb(230,200,20)" "rgb(120,40,150)" "rgb(20,180,190)")
for i in 1 2 3 4 5 6 7 8; do
  k=$i dx=0 dy=0
  if [ $i = 6 ]; then k=2 dx=5 dy=2; fi
  x=$((4 + k + dx)) y=$((6 + (k * 3) % 7 + dy))
  convert -size 48x48 xc:none +antialias -fill "${colours[$((k % 6))]}" -draw "rectangle $x,$y $((x + 13)),$((y + 12 + k))" \
    -fill "${colours[$(((k + 3) % 6))]}" -draw "circle $((x + 7)),$((y + 8)) $((x + 7)),$((y + 3 + k % 3))" \
    "PNG32:$renders/Walk(4,2)/w$i.png"
  convert "$renders/Walk(4,2)/w$i.png" -filter point -resize 200% "PNG32:$high/Walk/w$i.png"
done
printf 'RegPoint (32,60)\nTicksPerFrame 3\n' >"$renders/script.txt"

start() {  # start ANSWERS: the program with its chooser answers
  cd "$work"
  start_program "$varn" "script:$1"
}
# Every key, click and text is handled before the next (the xdotool of
# x_program.sh settles); the builds run while their dialog's OK is handled.
shot() { import -silent -window "$id" "$shots/$1.png" || fail "no screenshot $1"; }
keys() { xdotool windowfocus --sync "$id" key --delay 120 "$@"; }
type_text() { xdotool windowfocus --sync "$id" type --delay 60 "$1"; }
click() { xdotool mousemove --window "$id" "$1" "$2" click 1; }
# Tools > the entry at height Y of the opened Tools menu.
menu() { click 53 13; click 118 "$1"; }

# ---- the standard builder
printf '%s\n' "$renders" >"$work/answers1.txt"
start "$work/answers1.txt"
menu 241
shot standard-open
type_text Walker; keys Tab; type_text Walk; keys Tab Tab space
keys Tab; type_text 32; keys Tab; type_text 60
shot standard-filled
keys Return
tag=$work/game/local/collections/Walker
appears "$tag" || fail "no $tag"
shot standard-editor  # the new collection opened in its editor
menu 117  # Log Viewer: the build's channel
shot standard-built
quit_through_quit_box
"$read_collection" "$tag" >"$work/built.txt" || fail "the built tag does not read"
grep -q '^sequence Walk 4x2$' "$work/built.txt" || fail "no Walk 4x2: $(cat "$work/built.txt")"
grep -q '^bitmaps 7$' "$work/built.txt" || fail "w6 was not merged with w2: $(head -1 "$work/built.txt")"
[ "$(grep -c '^cell .* bitmap [0-9]' "$work/built.txt")" = 8 ] || fail "cells without bitmaps"
# The registration point of the collection's script.txt (32, 60) minus the
# top left of w1's opaque box, as ImageMagick finds it ("WxH+X+Y").
IFS='x+' read -r bw bh bx by < <(convert "$renders/Walk(4,2)/w1.png" -format '%@\n' info:)
rx=$((32 - bx)) ry=$((60 - by))
grep -q "^cell 0 0 bitmap 0 reg $rx $ry " "$work/built.txt" || fail "reg point of w1: $(grep '^cell 0 0' "$work/built.txt")"
grep -q '^AutoCollectionDialog.Name "Walker"$' "$work/res/prefs.txt" || fail "the name was not kept"
grep -q '^AutoCollectionDialog.RegY "60"$' "$work/res/prefs.txt" || fail "Y was not kept"
echo "standard build: $(head -1 "$work/built.txt"), cells as rendered"

# ---- the collection in a plugin archive, with the local copy beside it
"$codex" build "$work/game" Walkers 1 1 >/dev/null || fail "packing the plugin"
cp "$tag" "$work/before.tag"

# ---- the high-resolution builder: 2.5 is out of reach, then 2
printf '%s\n' "$high" >"$work/answers2.txt"
start "$work/answers2.txt"
menu 261
shot highres-open
type_text Walker; keys Tab Tab space
keys Tab; type_text 2.5
shot highres-filled
keys Return
shot highres-overwrite-question
keys Return
shot highres-fatal
cmp -s "$tag" "$work/before.tag" || fail "the FATAL run changed the local tag"
echo "target 2.5: FATAL, the local tag is byte-identical"
menu 261
shot highres-reopened
keys Tab Tab Tab; type_text 2
keys Return
keys Return
until_true eval '! cmp -s "$tag" "$work/before.tag"' || fail "the high-res run did not change the local tag"
appears "$tag" || fail "no $tag"
shot highres-done
quit_through_quit_box
"$read_collection" "$tag" >"$work/high.txt" || fail "the high-res tag does not read"
grep -q '^bitmaps 14$' "$work/high.txt" || fail "7 shaded bitmaps were not added: $(head -1 "$work/high.txt")"
[ "$(grep -c 'flags 0x2[0-9a-f] highres [0-9]* scale 327680' "$work/high.txt")" = 8 ] ||
  fail "not every cell has its high-res alternative: $(grep '^cell' "$work/high.txt")"
grep -q "^bitmap 7 w1.png $((2 * bw))x$((2 * bh)) format 8$" "$work/high.txt" || fail "$(grep '^bitmap 7' "$work/high.txt")"
grep -q "^cell 0 0 bitmap 0 reg $rx $ry flags 0x2[0-9a-f] highres 7 scale 327680 reg $((2 * rx)) $((2 * ry))$" "$work/high.txt" ||
  fail "cell 0 0: $(grep '^cell 0 0' "$work/high.txt")"
grep -q '^AutoUpResDialog.Scale "2"$' "$work/res/prefs.txt" || fail "the scale was not kept"
echo "high-res build: every cell has its alternative at scale 2"
