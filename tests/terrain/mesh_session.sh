# The start of the terrain editor sessions under X, sourced with the game's
# kind ("plain", or a make_mesh_game mode) and the session's arguments
# VARN64 MAKE_MESH_GAME VARN_CODEX CLOSE_WINDOW RES_DIR SHOTS: a scratch
# folder ($work, removed at the end with the program if still running), the
# fail function, the X-program helpers, terrain_python, the resources, the
# game folder with its synthetic mesh of 2 x 2 chunks and the preferences.
mode=$1
shift
varn=$1 make_game=$2 codex=$3 close_window=$4 res=$5 shots=$6
work=$(mktemp -d "${TMPDIR:-/tmp}/varn-mesh-XXXXXX")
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
source "$(dirname "${BASH_SOURCE[0]}")/../x_program.sh"
# Python that can import this folder's readers (detail_map.py) and leaves no
# compiled files in the source tree.
terrain_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
terrain_python() {
  PYTHONPATH="$terrain_tests${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1 python3 "$@"
}

mkdir -p "$work/res" "$shots"
rm -f "$shots"/*.png
cp "$res/tessel.varnfont" "$res/texturepack" "$res/varn.bmp" "$res/structures.xml" "$work/res/"
if [ "$mode" = plain ]; then
  "$make_game" "$work/game" 2 2 || fail "could not write the game folder"
else
  "$make_game" "$work/game" 2 2 "$mode" || fail "could not write the game folder"
fi
printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"

# Opens the game's mesh from the archive browser the way a person does: click
# the tag list's first row, type the group's name to find it, expand it, go
# down to the tag, Return. Each input is handled before the next (xdotool
# settles).
open_mesh() {
  shot browser
  xdotool mousemove --window "$id" 560 164 click 1
  type_ahead Meshes
  key Right
  key Down
  key Return
}
