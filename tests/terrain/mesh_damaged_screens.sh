#!/usr/bin/env bash
# Opens meshes with damaged companion tags in the real program the way a
# person does (archive browser: "Meshes", Right, Down, Return). A mesh whose
# media tag is too short for its record opens with the default waves; a mesh
# whose detail map cannot be decoded opens without a detail map. Each logs a
# warning, which brings up the message log. On the second mesh a blank
# detail map is made, slot 1 is painted in triangle mode with the wireframe
# on and highlighting off, and the painted triangles show their yellow
# outlines. Ctrl+S then asks before replacing the unreadable map: "Don't
# Overwrite" keeps the file byte for byte (and no error box follows),
# "Overwrite" writes the new map.
# Every state is kept as a PNG in SHOTS; every wait has a deadline.
#   mesh_damaged_screens.sh VARN64 MAKE_MESH_GAME VARN_CODEX CLOSE_WINDOW RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
source "$(dirname "$0")/mesh_session.sh" short-media "$@"
cd "$work"

# Pixels of a colour (within 1.2 %) in the rectangle W H X Y of a shot.
count() {
  convert "$shots/$1.png" -crop "$2x$3+$4+$5" +repage -fuzz 1.2% -fill black +opaque "$6" -fill white \
    -opaque "$6" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Below the menu bar the editor's frame is (64, 92)-(736, 564); the mesh lies
# in the lower part of its view.
view="460 300 100 240"
probe_x=400 probe_y=450
shade="100 50 152"  # colour 7 (200, 100, 50) at shade 0, tinted half way to blue
mesh_shown() { close_to "$(pixel "$shots/$1.png" $probe_x $probe_y)" "$shade"; }
# The warning opens the message log ("Log Viewer") behind the editor; a
# click on its title bar brings it forward with the warning's text.
show_log() {
  xdotool mousemove --window "$id" 300 75 click 1
  log_shown() { [ "$(differing "$1" "$2" 590x220+36+90)" -gt 3000 ]; }
  until_shot "$2" log_shown "$1" "$2" || fail "no message log in front ($2)"
}

# ---- a media tag of 100 bytes ----------------------------------------------------------------
start_program "$varn"
open_mesh
until_shot media-opened mesh_shown media-opened ||
  fail "the mesh with short media shows $(pixel "$shots/media-opened.png" $probe_x $probe_y), not $shade"
show_log media-opened media-log
echo "short media: the mesh opened"
quit_through_quit_box

# ---- a detail map that cannot be decoded ----------------------------------------------------
rm -rf game
"$make_game" game 2 2 bad-dmap || fail "could not write the game folder"
dmap="game/local/detail maps/Test Colors"
cp "$dmap" unreadable.dmap
start_program "$varn"
open_mesh
until_shot dmap-opened mesh_shown dmap-opened ||
  fail "the mesh with a bad detail map shows $(pixel "$shots/dmap-opened.png" $probe_x $probe_y), not $shade"
show_log dmap-opened dmap-log
echo "bad detail map: the mesh opened"

# A click on the editor's title bar brings it back to the front; the tools
# menu's third entry makes a blank detail map.
xdotool mousemove --window "$id" 645 107 click 1
back() { [ "$(differing dmap-opened "$1" 590x220+70+120)" -lt 200 ]; }
until_shot editor-back back editor-back || fail "the editor did not come back to the front"
shot before-menu
xdotool mousemove --window "$id" 400 300 click 3
menu_open() { [ "$(differing before-menu menu 220x340+402+302)" -gt 20000 ]; }
until_shot menu menu_open || fail "no tools menu"
xdotool mousemove --window "$id" 460 357 click 1
# F1 the wireframe, F5 triangle mode; Tab shows the brush list, Down picks slot 1.
key F1
key F5
key Tab
key Down
xdotool mousemove --window "$id" 200 75
# The shot before painting waits for the keys' wireframe: no yellow outline yet.
yellow="rgb(255,255,0)"
wired() { [ "$(count before-paint $view "rgb(255,0,0)")" -gt 1000 ]; }
until_shot before-paint wired || fail "no wireframe before painting"
[ "$(count before-paint $view "$yellow")" -eq 0 ] || fail "yellow before painting"
# A stroke across the lower view with the left button.
xdotool mousemove --window "$id" 200 470
xdotool mousedown 1
for x in $(seq 200 10 360); do
  xdotool mousemove --window "$id" "$x" 470
done
xdotool mouseup 1
xdotool mousemove --window "$id" 200 75
outlined() { [ "$(count painted $view "$yellow")" -gt 200 ]; }
until_shot painted outlined || fail "no yellow outlines ($(count painted $view "$yellow") pixels)"
echo "triangle mode, highlighting off: $(count painted $view "$yellow") yellow pixels"

# Ctrl+S asks first. Tab then Return: "Don't Overwrite"; the save stops as
# chosen, with no error box after it, and the file is as it was.
while_stopped key --window "$id" ctrl+s
box_shown() { [ "$(differing painted "$1" 400x200+200+250)" -gt 5000 ]; }
until_shot ask-first box_shown ask-first || fail "no question before replacing the detail map"
key Tab
key Return
closed() { [ "$(differing painted "$1" 400x200+200+250)" -lt 500 ]; }
until_shot declined closed declined || fail "a box stayed after Don't Overwrite"
cmp -s unreadable.dmap "$dmap" || fail "Don't Overwrite changed the detail map"
echo "Don't Overwrite: the detail map is byte-identical, no error box"

# Ctrl+S again, Return: "Overwrite"; the new map is written.
while_stopped key --window "$id" ctrl+s
until_shot ask-again box_shown ask-again || fail "no question on the second save"
key Return
replaced() { ! cmp -s unreadable.dmap "$dmap"; }
until_true replaced || fail "Overwrite did not write the detail map"
appears "$dmap" || fail "the detail map did not settle"
shot saved
"$codex" check "$dmap" >check.txt 2>&1 || fail "varn-codex check: $(cat check.txt)"
terrain_python - "$dmap" <<'PY' || fail "the detail map's bytes are wrong"
import sys
from detail_map import DetailMap
m = DetailMap(sys.argv[1])
assert (m.width, m.height) == (64, 64), (m.width, m.height)
v, t = m.vertices, m.triangles
assert set(v) == {0}, sorted(set(v))
assert set(t) == {0, 1}, sorted(set(t))
print('detail map: %d painted triangles' % t.count(1))
PY
quit_through_quit_box
echo "quit through the quit box"
