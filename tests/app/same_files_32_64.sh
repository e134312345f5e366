#!/usr/bin/env bash
# Runs the 32-bit Varn and the 64-bit Varn64 on two copies of one game folder
# and does the same things in both, as a person would: opens a text tag of an
# archive from the archive browser, types into it and saves it with Ctrl+S,
# opens a collection reference in its structure editor and saves it with OK,
# then quits through the window's close button and the quit box. Each build's
# varn-codex also packs the local tags into an archive. Every file written
# (the two tags, the archive, the preferences, the log) must be the same,
# byte for byte, in both game folders. Each input is handled before the next
# (x_program.sh's xdotool settles); every wait is for a state and has a
# deadline.
#   same_files_32_64.sh VARN VARN_CODEX VARN64 VARN_CODEX64 CLOSE_WINDOW RES_DIR
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
abs() { realpath -e "$1" || fail "no $1"; }
fail() { echo "FAIL${name:+ ($name)}: $*" >&2; exit 1; }
varn32=$(abs "$1") codex32=$(abs "$2") varn64=$(abs "$3") codex64=$(abs "$4") close_window=$(abs "$5") res=$(abs "$6")
work=$(mktemp -d "${TMPDIR:-/tmp}/varn-32-64-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/../x_program.sh"

"$codex64" make-demo "$work/demo" >/dev/null

# open_first_tag Y LETTER: in the archive browser's tree, a click at height Y,
# the group whose name starts with LETTER found by typing it, expanded, and
# its first tag opened.
open_first_tag() {
  xdotool mousemove --window "$id" 600 "$1" click --window "$id" 1
  type_ahead "$2"
  xdotool key --window "$id" Right
  xdotool key --window "$id" Down
  xdotool key --window "$id" Return
}

# session NAME PROGRAM CODEX: one run in $work/NAME.
session() {
  local name=$1 program=$2 codex=$3 dir="$work/$1"
  mkdir -p "$dir/res"
  cp "$res/tessel.varnfont" "$res/texturepack" "$res/varn.bmp" "$res/structures.xml" "$dir/res/"
  cp -r "$work/demo" "$dir/game"
  printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$dir/res/prefs.txt"
  cd "$dir"
  start_program "$program"
  # The text group's first tag ("Addon Text", in an archive); typing goes
  # into the text editor.
  open_first_tag 400 T
  type_text 'Written by both. '
  xdotool key --window "$id" ctrl+s
  appears "game/local/text/Addon Text" || fail "$name: the text tag was not saved"
  # The collection references' first tag in its structure editor, saved
  # with OK (the focused button).
  open_first_tag 600 C
  xdotool key --window "$id" Return
  appears "game/local/collection references/Hero Reference" || fail "$name: the structure was not saved"
  quit_through_quit_box
  "$codex" build game both.vdat 1 1 >/dev/null || fail "$name: varn-codex build failed"
  cd "$work"
}

session v64 "$varn64" "$codex64"
session v32 "$varn32" "$codex32"
for f in "game/local/text/Addon Text" "game/local/collection references/Hero Reference" \
         "game/plugins/both.vdat" "res/prefs.txt" "varn_log.txt"; do
  [ -f "$work/v64/$f" ] || fail "Varn64 wrote no $f"
  cmp "$work/v64/$f" "$work/v32/$f" || fail "$f differs between Varn64 and Varn"
  echo "same: $f ($(stat -c %s "$work/v32/$f") bytes)"
done
grep -q 'Written by both. ' "$work/v32/game/local/text/Addon Text" || fail "the typed text is not in the saved tag"
