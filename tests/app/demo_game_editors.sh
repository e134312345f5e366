#!/usr/bin/env bash
# Opens a tag of every group that has an editor or viewer in the demo game of
# tools/make-demo-game, from the archive browser of the real program, the way
# a person does, and keeps a screenshot of each editor in SHOTS: every group
# is expanded by its triangle, a tag is found by typing the start of its name
# (or its group's, for a group of one tag, then Down) and opened with Return; the
# editor must draw what the tag holds (colours of its content at the places
# it shows them); Ctrl+W (or the close box) closes it again. The collection
# editor also opens the sequence editor of "Walk" and the frame editor of one
# of its frames.
#   demo_game_editors.sh VARN64 VARN_DEMO_GAME CLOSE_WINDOW RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 demo_game=$2 close_window=$3 res=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/varn-demo-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/stderr.txt" ] && tail -20 "$work/stderr.txt" >&2
  exit 1
}
source "$here/../x_program.sh"

mkdir -p "$work/res" "$shots"
rm -f "$shots"/*.png
cp "$res/tessel.varnfont" "$res/texturepack" "$res/varn.bmp" "$res/structures.xml" "$work/res/"
"$here/../../tools/make-demo-game" "$work/game" "$demo_game" >/dev/null || fail "could not make the demo game"
printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"
cd "$work"
start_program "$varn"

# Pixels of a colour (within fuzz) in the rectangle W H X Y of a shot.
count() {
  convert "$shots/$1.png" -crop "$2x$3+$4+$5" +repage -fuzz "${fuzz:-6}%" -fill black +opaque "$6" -fill white \
    -opaque "$6" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# The browser lists its fourteen groups, collapsed: Collection References at
# the top, Text at the bottom.
browser_drawn() { [ "$(fuzz=10 count browser 200 16 500 378 "rgb(255,255,255)")" -gt 30 ]; }
until_shot browser browser_drawn || fail "the archive browser did not list the groups down to Text"

# Expands every group from the bottom up, so that the rows above stay put:
# the first row clicked, End, then Right and Up for each group.
xdotool mousemove --window "$id" 560 178 click 1
key End
for _ in $(seq 1 14); do key Right Up; done
expanded() { [ "$(differing browser expanded 430x500+490+170)" -gt 3000 ]; }
# (The browser as it stays: the editors are judged against it.)
steady_shot expanded 1024x740+0+28 expanded || fail "the groups did not expand"

# Opens a tag: "tag NAME" types the start of the tag's name, "group NAME" its
# group's and goes Down to the group's only tag; Return opens it. The editor must
# then pass the check (a function of the shot's name).
open_tag() {
  local how=$1 text=$2 name=$3 check=$4
  type_ahead "$text"
  [ "$how" = group ] && key Down
  key Return
  until_shot "$name" "$check" "$name" || fail "the editor of '$text' did not draw as expected ($name.png)"
  echo "$name: drawn"
}
# Closes the editor with Ctrl+W, or with a click on its close box at X Y
# (the detail map viewer's text box keeps the keys); the browser shows again.
close_editor() {
  local name=$1
  if [ $# -gt 1 ]; then xdotool mousemove --window "$id" "$2" "$3" click 1; else key ctrl+w; fi
  # The browser's title bar is drawn active again.
  closed() { close_to "$(pixel "$shots/$name-closed.png" 330 140)" "$(pixel "$shots/expanded.png" 330 140)"; }
  until_shot "$name-closed" closed || fail "the editor $name did not close"
}
# An editor is drawn when a large part of the window changed; the views of
# pictures must also show the colours of their content.
editor_drawn() { [ "$(differing expanded "$1" 1024x740+0+28)" -gt 20000 ]; }
# Pixels near a colour anywhere below the menu bar.
colour_count() { fuzz=${3:-6} count "$1" 1024 740 0 28 "$2"; }
# The island: its sea (the colour map's sea colour at the neutral shade) and
# its sunny grass.
island_drawn() {
  editor_drawn "$1" && [ "$(colour_count "$1" "rgb(30,70,140)")" -gt 5000 ] &&
    [ "$(colour_count "$1" "rgb(183,231,92)" 15)" -gt 2000 ]
}
# The hut: its red roof.
hut_drawn() { editor_drawn "$1" && [ "$(colour_count "$1" "rgb(192,48,32)" 20)" -gt 2000 ]; }
# The grass texture (a small window: less of the screen changes).
grass_drawn() { [ "$(colour_count "$1" "rgb(110,150,70)" 20)" -gt 1500 ]; }

# In the collection editor: the Sequences page, "Walk" selected and Return
# (as a double click, which a slow frame could split into two clicks) opens
# the sequence editor (the wizard's face in every cell), then
# view 0 of frame 0 selected and Return opens the frame editor; Ctrl+W closes
# both again.
# (The collection editor opens first, at the first place new windows take.)
faces_shown() { [ "$(colour_count "$1" "rgb(232,184,144)" 8)" -gt 1500 ]; }
frame_editor_shown() { [ "$(differing sequence-editor frame-editor 1024x740+0+28)" -gt 15000 ]; }
open_sequence_and_frame() {
  xdotool mousemove --window "$id" 233 131 click 1
  xdotool mousemove --window "$id" 100 189 click 1
  key Return
  until_shot sequence-editor faces_shown sequence-editor || fail "the sequence editor of 'Walk' did not show the wizard"
  echo "sequence-editor: drawn"
  xdotool mousemove --window "$id" 287 300 click 1
  key Return
  until_shot frame-editor frame_editor_shown || fail "the frame editor did not open"
  echo "frame-editor: drawn"
  key ctrl+w
  key ctrl+w
}

while IFS='|' read -r how text name close; do
  case $name in
    mesh) check=island_drawn ;;
    geom) check=hut_drawn ;;
    dtex) check=grass_drawn ;;
    *) check=editor_drawn ;;
  esac
  open_tag "$how" "$text" "$name" "$check"
  [ "$name" = collection ] && open_sequence_and_frame
  close_editor "$name" $close
done <<'LIST'
tag|Wizard|collection|
tag|Hero R|core|
group|Detail M|dmap|645 203
tag|Grass|dtex|
tag|Main M|ditl|
group|Dialogs|bina|
group|Geom|geom|
group|Media|medi|
group|Meshes|mesh|
tag|Start S|scri|
group|Sounds|soun|
group|String L|stli|
tag|Unit T|temp|
tag|Welcome|text|
LIST

quit_through_quit_box
echo "every editor of the demo game opened and closed"
