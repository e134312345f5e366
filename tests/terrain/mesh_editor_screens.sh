#!/usr/bin/env bash
# Opens a synthetic mesh of 2 x 2 chunks in the real program the way a person
# does and checks what the terrain editor shows: the mesh is found in the
# archive browser (typing "Meshes", Right to expand, Down, Return), the info
# text is drawn and hidden with the backquote key, the colour map shows its
# shade colour, F1 draws the wireframe, the tools menu makes a blank detail
# map, F5 draws the triangle centres, Ctrl+S writes the 'dmap' tag named after
# the colour map, W walks the camera and A and D turn it, and the program
# quits through its quit box. Every state is kept as a PNG in SHOTS; every
# wait is for a state and has a deadline.
#   mesh_editor_screens.sh VARN64 MAKE_MESH_GAME VARN_CODEX CLOSE_WINDOW RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
source "$(dirname "$0")/mesh_session.sh" plain "$@"

cd "$work"
start_program "$varn"

# Pixels of a colour (within 3 per channel) in the rectangle W H X Y of a shot.
count() {
  convert "$shots/$1.png" -crop "$2x$3+$4+$5" +repage -fuzz "${fuzz:-1.2}%" -fill black +opaque "$6" -fill white \
    -opaque "$6" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# Text pixels: the font's edges blend the colour into the background.
text_count() { fuzz=10 count "$@"; }

# Below the menu bar the editor's frame is (64, 92)-(736, 564); its client
# area lies inside the title bar and borders. The view and the info text are probed inside it.
view="600 300 100 200"     # W H X Y of the lower view, where the mesh lies
text="300 70 68 94"        # the info text
probe_x=400 probe_y=450    # a point of the mesh below the view axis
shade="100 50 152"         # colour 7 (200, 100, 50) at shade 0, tinted half way to blue

open_mesh
mesh_shown() { close_to "$(pixel "$shots/opened.png" $probe_x $probe_y)" "$shade"; }
until_shot opened mesh_shown || fail "the mesh editor shows $(pixel "$shots/opened.png" $probe_x $probe_y) at the probe, not $shade"
echo "mesh shown: $(pixel "$shots/opened.png" $probe_x $probe_y) at ($probe_x, $probe_y)"
yellow="rgb(255,224,0)"
lines=$(text_count opened $text "$yellow")
[ "$lines" -gt 600 ] || fail "no info text ($lines yellow pixels)"
echo "info text: $lines yellow pixels"

# The backquote key hides the info text and shows it again.
key grave
no_text() { [ "$(text_count info-off $text "$yellow")" -eq 0 ]; }
until_shot info-off no_text || fail "the info text stayed"
key grave
text_back() { [ "$(text_count info-on $text "$yellow")" -gt 600 ]; }
until_shot info-on text_back || fail "the info text did not come back"

# A key that switches a drawing pass on and off: its colour must cover at
# least MIN pixels of the view in the shot NAME, and none in NAME-off.
#   toggles KEY NAME COLOUR MIN WHAT
toggles() {
  local k=$1 name=$2 colour=$3 least=$4 what=$5
  key "$k"
  on() { [ "$(count "$name" $view "$colour")" -gt "$least" ]; }
  until_shot "$name" on || fail "no $what ($(count "$name" $view "$colour") pixels)"
  echo "$what: $(count "$name" $view "$colour") pixels"
  key "$k"
  off() { [ "$(count "$name-off" $view "$colour")" -eq 0 ]; }
  until_shot "$name-off" off || fail "the $what stayed"
}

# F1: the red wireframe over the mesh.
toggles F1 wireframe "rgb(255,0,0)" 1000 "wireframe"

# The tools menu: "New Detail Map (Blank)" is the third entry, 57 pixels below the click.
shot before-menu
xdotool mousemove --window "$id" 400 300 click 3
menu_open() { [ "$(differing before-menu menu 220x340+402+302)" -gt 20000 ]; }
until_shot menu menu_open || fail "no tools menu"
xdotool mousemove --window "$id" 460 357 click 1
# A left click in the view holds the mouse until its release, then the
# editor goes on (the keys below still reach it).
xdotool mousemove --window "$id" 400 400 click 1
# With the detail-map tool the info text grows to fourteen lines.
xdotool mousemove --window "$id" 400 75  # over the title bar: no brush outline
long_text() { [ "$(text_count blank-map 300 120 68 164 "$yellow")" -gt 800 ]; }
until_shot blank-map long_text || fail "the info text did not grow"

# F5: triangle mode and its centre points (white), seen from where the
# camera started.
toggles F5 centres "rgb(255,255,255)" 300 "triangle centres"

# Ctrl+S writes the detail map as a local 'dmap' tag named after the colour map.
while_stopped key --window "$id" ctrl+s
dmap="game/local/detail maps/Test Colors"
appears "$dmap" || fail "no detail map written: $(ls -R game/local)"
shot saved
"$codex" check "$dmap" >check.txt 2>&1 || fail "varn-codex check: $(cat check.txt)"
python3 - "$dmap" <<'PY' || fail "the detail map's bytes are wrong"
import struct, sys
data = open(sys.argv[1], 'rb').read()
name = data[4:36].split(b'\0')[0]
group, tag_id = data[36:40], data[40:44]
size = struct.unpack('>I', data[48:52])[0]
version = struct.unpack('>H', data[56:58])[0]
body = data[64:]
width, height, vertex_at, _, triangle_at, _, entry_at = struct.unpack('>7I', body[:28])
assert name == b'Test Colors', name
assert group == b'dmap' and tag_id == b'cmap', (group, tag_id)
assert version == 2 and size == len(body), (version, size, len(body))
assert (width, height) == (64, 64), (width, height)
# Every slot names no texture; the layers decode to 64 x 64 and 64 x 64 x 2 zeros.
for k in range(128):
    entry = body[entry_at + 64 * k: entry_at + 64 * k + 64]
    assert entry[:4] == b'\xff\xff\xff\xff', k
def decode(at, count):
    out = 0
    while out < count:
        value, run = body[at], body[at + 1] + 1
        assert value == 0
        out += run
        at += 2
    assert out == count
decode(vertex_at, 64 * 64)
decode(triangle_at, 64 * 64 * 2)
print('detail map: %d x %d, %d bytes' % (width, height, size))
PY

# The camera moves while its key is down, by a step for each 60th of a second
# of the program's clock (at least one for each pass of the program's loop),
# so a hold of fixed length moves it farther on a busy machine. A move is
# made of short holds instead: the key goes down and is let go as soon as the
# program has read that (one ping answered), so it is held for about one pass
# of the program's loop; the program then handles the release and draws
# (settle). A fresh shot after each hold is checked, and the holds end as
# soon as the view shows what the test needs.
#   hold_until KEY SHOT CHECK...
hold_until() {
  local k=$1 name=$2 holds=0 end=$((SECONDS + wait_seconds))
  shift 2
  while :; do
    command xdotool keydown --window "$id" "$k"
    "$VARN_SETTLE_WINDOW" "$id" 60 1 2>/dev/null || true
    xdotool keyup --window "$id" "$k"
    holds=$((holds + 1))
    shot "$name"
    if "$@"; then
      echo "$k: $holds holds"
      return 0
    fi
    [ $SECONDS -lt $end ] || return 1
  done
}

# W walks the camera forward: the mesh's far corner comes closer, down the
# view, and leaves sky where it was.
upper() { count "$1" 600 120 100 180 "rgb(100,50,152)"; }
shot before-walk
before=$(upper before-walk)
[ "$before" -gt 4000 ] || fail "too little mesh in the upper view before walking ($before pixels)"
walked() { [ "$(upper walked)" -lt $((before - 2000)) ]; }
hold_until w walked walked || fail "W did not move the view ($before, then $(upper walked))"
echo "walked: mesh pixels in the upper view $before -> $(upper walked)"
# A turns the camera: the picture changes again; D turns it back the other way.
turned() { [ "$(differing walked turned 660x430+70+95)" -gt 5000 ]; }
hold_until a turned turned || fail "A did not turn the view ($(differing walked turned 660x430+70+95) pixels changed)"
echo "turned: $(differing walked turned 660x430+70+95) pixels changed"
back() { [ "$(differing turned turned-back 660x430+70+95)" -gt 5000 ]; }
hold_until d turned-back back || fail "D did not turn the view ($(differing turned turned-back 660x430+70+95) pixels changed)"
echo "turned back: $(differing turned turned-back 660x430+70+95) pixels changed"

# Quit: the window's close button, then "Quit" in the quit box.
quit_through_quit_box
echo "quit through the quit box"
