#!/usr/bin/env bash
# Paints a detail map in the real program the way a person does and checks
# the saved 'dmap' tag. The synthetic mesh (make_mesh_game ... paint) is flat
# and its detail map holds slot 3 in the 8 x 8 vertices 28..35 only. Tab shows
# the brush list, Down picks slot 1 and a drag paints a stroke; a click on
# slot 2's row and an Alt-click fill the rest; Ctrl+Z and Ctrl+Y undo and
# redo the fill; a Shift-click locks slot 3 and a stroke of slot 1 across its
# square leaves it. The right-click tools menu then exports both layers as
# PNG, imports the vertex image back into both layers, imports a colour table
# and then a file that is no image, whose box names it with the reason (all
# through a scripted file dialog), opens and cancels the terrain types
# dialog and runs every toggle; a double click on slot 4's row edits its
# texture and description. Ctrl+S saves and the bytes are checked. Every
# state is kept as a PNG in SHOTS; every wait has a deadline.
#   mesh_painting_screens.sh VARN64 MAKE_MESH_GAME VARN_CODEX CLOSE_WINDOW RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
source "$(dirname "$0")/mesh_session.sh" paint "$@"
# The file dialogs in the order they come: the save dialog's filter 1 is PNG.
printf '%s\tfilter=1\n%s\tfilter=1\n%s\n%s\n%s\n%s\n' "$work/v.png" "$work/t.png" "$work/v.png" "$work/v.png" \
  "$work/colors.act" "$work/notes.png" >"$work/dialogs.txt"
# A file named as an image that is none.
printf 'not an image\n' >"$work/notes.png"
# A colour table of 256 colours: entry k = (k, 255 - k, 7).
python3 -c "
import sys
open(sys.argv[1], 'wb').write(bytes(b for k in range(256) for b in (k, 255 - k, 7)) + bytes([1, 0, 255, 255]))
" "$work/colors.act"

cd "$work"
start_program "$varn" "script:$work/dialogs.txt"

# Below the menu bar the editor's frame is (64, 92)-(736, 564).
view=460x420+70+128  # the 3-D view left of the brush list
# Brush-list rows are 16 pixels apart, row 0 centred at y 129.
row_y() { echo $((129 + 16 * $1)); }
# A drag with the left button along y from x0 to x1, in steps of 10 pixels,
# each handled by the program before the next (xdotool settles).
drag() {
  local y=$1 x0=$2 x1=$3
  xdotool mousemove --window "$id" "$x0" "$y"
  xdotool mousedown 1
  for x in $(seq "$x0" 10 "$x1"); do
    xdotool mousemove --window "$id" "$x" "$y"
  done
  xdotool mouseup 1
}
# The brush outline (white) is drawn where the pointer went at the editor's
# next 60 Hz tick, which can come some passes of its loop after the one that
# read the move (the passes are 2 ms apart or more). A shot that stands for
# the pointer at a place waits until the outline is drawn there: then the
# info text's brush position is drawn too (the same frame draws both), and
# so is whatever the input before the move changed.
#   brush_at SHOT X Y: the outline shows in the 100 x 70 box around (X, Y).
brush_at() {
  local white
  white=$(convert "$shots/$1.png" -crop "100x70+$(($2 - 50))+$(($3 - 35))" +repage -fuzz 2% -fill black +opaque white \
    -fill white -opaque white -format "%[fx:int(mean*w*h+0.5)]" info:)
  [ "$white" -gt 40 ]
}
# shot_with_brush SHOT X Y: moves the pointer to (X, Y) in the view and
# takes the shot once the brush is drawn there.
shot_with_brush() {
  xdotool mousemove --window "$id" "$2" "$3"
  until_shot "$1" brush_at "$1" "$2" "$3" || fail "no brush outline at ($2, $3) in $1"
}
# The tools menu at (200, 178); its entries lie these many pixels below.
declare -A entry=([export-vertex]=97 [import-vertex]=77 [export-triangle]=137 [import-triangle]=117
  [import-clut]=157 [from-terrain]=37 [info]=181 [palette]=201 [wireframe]=221 [detail]=241 [highlighting]=261
  [brush-shape]=281 [triangle-mode]=301 [animation]=321 [highlight-mode]=341 [switch-tool]=13)
# The menu is opaque and its upper part (down to the colour table's entry)
# looks the same with any tool, so whether it is open is judged against a
# picture of that part (taken the first time, when the view has settled),
# never against a shot from before: the entry just clicked may not be
# handled yet, or its work may still be redrawing the view.
menu_area=220x165+203+181
menu_seen=
open_menu() {
  if [ -z "$menu_seen" ]; then
    shot before-menu
    xdotool mousemove --window "$id" 200 178 click 3
    first_open() { [ "$(differing before-menu "menu-$1" $menu_area)" -gt 20000 ]; }
    until_shot "menu-$1" first_open "$1" || fail "no tools menu for $1"
    cp "$shots/menu-$1.png" "$shots/menu.png"
    menu_seen=1
    return
  fi
  xdotool mousemove --window "$id" 200 178 click 3
  menu_open() { [ "$(differing menu "menu-$1" $menu_area)" -lt 50 ]; }
  until_shot "menu-$1" menu_open "$1" || fail "no tools menu for $1"
}
menu_closes() {
  menu_closed() { [ "$(differing menu "after-$1" $menu_area)" -gt 20000 ]; }
  until_shot "after-$1" menu_closed "$1" || fail "the tools menu stayed open after $1"
}
menu() {
  open_menu "$1"
  xdotool mousemove --window "$id" 260 $((178 + ${entry[$1]})) click 1
  menu_closes "$1"
}

open_mesh
shown() { [ "$(pixel "$shots/opened.png" 400 463)" != "$(pixel "$shots/opened.png" 400 328)" ]; }
until_shot opened shown || fail "the mesh editor did not show the detail map's square"

# Tab: the brush list with the slots' rows.
key Tab
list_shown() { [ "$(differing opened brush-list 180x420+545+123)" -gt 5000 ]; }
until_shot brush-list list_shown || fail "no brush list"
echo "brush list shown"

# Slot 1 (Down in the list), then a stroke across the lower view.
key Down
shot_with_brush before-stroke 200 508
drag 508 200 320
xdotool mousemove --window "$id" 200 508
stroked() { brush_at stroke 200 508 && [ "$(differing before-stroke stroke $view)" -gt 1500 ]; }
until_shot stroke stroked || fail "the stroke changed only $(differing before-stroke stroke $view) pixels"
echo "stroke: $(differing before-stroke stroke $view) pixels changed"

# Slot 2 from its row, then an Alt-click fills the empty part of the map.
xdotool mousemove --window "$id" 620 "$(row_y 2)" click 1
shot_with_brush before-fill 450 348
filled() { [ "$(differing before-fill fill $view)" -gt 50000 ]; }
# The list holds the focus for the editor (its delegate): the press in the
# view is not spent on bringing the focus back.
xdotool keydown alt
xdotool mousedown 1
xdotool mouseup 1
xdotool keyup alt
until_shot fill filled || fail "the fill changed only $(differing before-fill fill $view) pixels"
echo "fill: $(differing before-fill fill $view) pixels changed"

# Ctrl+Z undoes the fill, Ctrl+Y redoes it. Z (and S of Ctrl+S) is also a
# camera key, which the editor polls at each tick unless Ctrl is down: a
# chord is sent while the program is stopped, so that it reads the whole
# chord in one poll and no tick sees the letter without Ctrl (a fast build
# otherwise moves the camera a step now and then).
while_stopped key --window "$id" ctrl+z
undone() { [ "$(differing before-fill undo $view)" -lt 200 ]; }
until_shot undo undone || fail "Ctrl+Z left $(differing before-fill undo $view) pixels changed"
while_stopped key --window "$id" ctrl+y
redone() { [ "$(differing fill redo $view)" -lt 200 ]; }
until_shot redo redone || fail "Ctrl+Y left $(differing fill redo $view) pixels different"
echo "undo and redo of the fill"

# Shift-click locks slot 3, then slot 1 paints across its square.
xdotool mousemove --window "$id" 620 "$(row_y 1)" click 1
xdotool keydown shift
xdotool mousemove --window "$id" 620 "$(row_y 3)" click 1
xdotool keyup shift
shot locked
drag 463 320 480
shot_with_brush painted-over-lock 200 508

# Shift+F3 highlights every slot in its colour: the painted mesh.
key shift+F3
highlighted() { [ "$(differing painted-over-lock painted-mesh $view)" -gt 5000 ]; }
until_shot painted-mesh highlighted || fail "Shift+F3 did not highlight the slots"

# The tools menu: both layers out as PNG, the vertex image back into both.
menu export-vertex
menu export-triangle
appears v.png && appears t.png || fail "no exported images: $(ls)"
identify v.png | grep -q "512x512" || fail "v.png: $(identify v.png)"
identify v.png | grep -q "PseudoClass\|Palette\|256c" || fail "v.png is not paletted: $(identify v.png)"
menu import-vertex
menu import-triangle
menu import-clut
# The imported colour table highlights slot 0 in green (0, 255, 7), shaded.
recoloured() {
  local c
  read -ra c <<<"$(pixel "$shots/imported.png" 300 350)"
  [ "${c[1]}" -gt 100 ] && [ "${c[1]}" -gt $((2 * c[2])) ] && [ "${c[1]}" -gt $((2 * c[0])) ]
}
until_shot imported recoloured || fail "the highlight colours were not imported"

# An import of a file that cannot be read: a box names the file and the
# reason; Return answers it.
box_area=500x150+262+300
steady_shot before-unreadable $box_area || fail "the view kept changing before the import"
open_menu import-unreadable
xdotool mousemove --window "$id" 260 $((178 + ${entry[import-vertex]})) click 1
menu_closes import-unreadable
box_shown() { [ "$(differing before-unreadable unreadable $box_area)" -gt 5000 ]; }
until_shot unreadable box_shown || fail "no box for the file that cannot be read"
# The box is as wide as the file's path makes it (its blue title bar spans
# more than 480 pixels): the text names the file, not only that it failed.
box_width=$(convert "$shots/unreadable.png" -crop 1024x250+0+230 +repage -fuzz 10% -fill black \
  +opaque "rgb(48,105,205)" -fill white -opaque "rgb(48,105,205)" -trim -format "%w" info:)
[ "$box_width" -gt 480 ] || fail "the box is $box_width pixels wide: it does not name the file ($shots/unreadable.png)"
key Return
box_gone() { [ "$(differing before-unreadable unreadable-answered $box_area)" -lt 200 ]; }
until_shot unreadable-answered box_gone || fail "the box for the file that cannot be read stayed"

# Every toggle, twice where it has two states; the highlight mode three times.
for what in info wireframe detail highlighting brush-shape triangle-mode animation; do
  menu "$what"
  menu "$what"
done
for _ in 1 2 3; do menu highlight-mode; done
menu palette
hidden() { [ "$(differing brush-list palette-hidden 180x420+545+123)" -gt 5000 ]; }
until_shot palette-hidden hidden || fail "the palette stayed"
key Tab
shown_again() { [ "$(differing palette-hidden palette-shown 180x420+545+123)" -gt 5000 ]; }
until_shot palette-shown shown_again || fail "Tab did not show the palette again"
# Switch Tool opens its submenu: "No Tool" then the tool again.
open_menu switch-tool
xdotool mousemove --window "$id" 260 $((178 + ${entry[switch-tool]})) click 1
xdotool mousemove --window "$id" 500 191 click 1
menu_closes no-tool
open_menu switch-tool
xdotool mousemove --window "$id" 260 $((178 + ${entry[switch-tool]})) click 1
xdotool mousemove --window "$id" 500 211 click 1
menu_closes tool-again
key Tab

# "New Detail Map (From Terrain)": the terrain types dialog, cancelled.
shot before-terrain-types
menu from-terrain
types_open() { [ "$(differing before-terrain-types terrain-types 400x300+310+230)" -gt 20000 ]; }
until_shot terrain-types types_open || fail "no terrain types dialog"
# Beside the dialog the view shows what it showed before, dimmed by the
# black at half alpha over it (every channel halved): the same picture, not
# drawn again at another scale.
behind=190x210+70+330
convert "$shots/before-terrain-types.png" -crop $behind +repage -evaluate multiply 0.498 "$work/a.png"
convert "$shots/terrain-types.png" -crop $behind +repage "$work/b.png"
behind_changed=$(compare -metric AE -fuzz 1% "$work/a.png" "$work/b.png" null: 2>&1 || true)
[ "${behind_changed%%.*}" -lt 50 ] || fail "behind the dialog $behind_changed pixels of the view are not the view dimmed"
key Escape
types_closed() { [ "$(differing before-terrain-types terrain-types-closed 400x300+310+230)" -lt 200 ]; }
until_shot terrain-types-closed types_closed || fail "the terrain types dialog stayed"

# A double click on slot 4's row (after a click that brings the focus back
# to the list), read by one poll: the attribute dialog; "Gr" picks Grass,
# Shift+Tab goes to the description.
xdotool mousemove --window "$id" 620 "$(row_y 4)" click 1
shot brush-list-before-dialog
while_stopped click --repeat 2 --delay 1 1
dialog_open() { [ "$(differing brush-list-before-dialog attributes 400x300+310+230)" -gt 20000 ]; }
until_shot attributes dialog_open || fail "no attribute dialog"

type_ahead Gr
xdotool key shift+Tab
xdotool type --delay 50 meadow
shot attributes-filled
xdotool key Return
dialog_closed() { [ "$(differing brush-list-before-dialog brush-list-edited 400x300+310+230)" -lt 2000 ]; }
until_shot brush-list-edited dialog_closed || fail "the attribute dialog stayed"

while_stopped key --window "$id" ctrl+s
dmap="game/local/detail maps/Test Colors"
appears "$dmap" || fail "no detail map written: $(ls -R game/local)"
shot saved
"$codex" check "$dmap" >check.txt 2>&1 || fail "varn-codex check: $(cat check.txt)"
terrain_python - "$dmap" <<'PY' || fail "the detail map's bytes are wrong"
import sys
from detail_map import DetailMap
m = DetailMap(sys.argv[1])
assert (m.width, m.height) == (64, 64), (m.width, m.height)
v, t, at = m.vertices, m.triangles, m.vertex
# No 0 is left: the fill reached every empty vertex.
values = sorted(set(v))
assert values == [1, 2, 3], values
# Slot 3 was locked: its square is whole and nothing else holds 3.
square = {(c, r) for c in range(28, 36) for r in range(28, 36)}
threes = {(c, r) for r in range(64) for c in range(64) if at(c, r) == 3}
assert threes == square, sorted(threes ^ square)
# The second stroke reached the square from more than one side.
sides = set()
for (c, r) in square:
    for dc, dr, side in ((-1, 0, 'l'), (1, 0, 'r'), (0, -1, 'u'), (0, 1, 'd')):
        n = (c + dc, r + dr)
        if n not in square and at(*n) == 1:
            sides.add(side)
assert len(sides) >= 2, sides
ones = sum(1 for x in v if x == 1)
assert 40 < ones < 1200, ones
# The vertex image went back into the vertex layer unchanged and into both
# triangles of every cell.
for r in range(64):
    for c in range(64):
        assert t[(r * 64 + c) * 2] == at(c, r) and t[(r * 64 + c) * 2 + 1] == at(c, r), (c, r)
entries = [m.entry(k) for k in range(128)]
assert entries[1][:4] == b'gras' and entries[2][:4] == b'rock' and entries[3][:4] == b'rock'
assert entries[4][:4] == b'gras', entries[4][:4]
assert entries[4][32:64].split(b'\0')[0] == b'meadow', entries[4][32:64]
# The imported colour table is the highlight palette: entry k = (k, 255 - k, 7).
for k in range(128):
    assert tuple(entries[k][5:8]) == (k, 255 - k, 7), (k, tuple(entries[k][5:8]))
print('detail map: %d ones, %d twos, the locked square kept, both layers from the image' % (ones, v.count(2)))
PY

quit_through_quit_box
echo "quit through the quit box"
