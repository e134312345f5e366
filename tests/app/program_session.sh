# Sourced by the scripts that run the real Varn64 under X: a scratch
# installation folder with the built resources and a demo game folder, the
# program killed and the folder removed at the end, fail() and the X-program
# helpers.
#   source program_session.sh CODEX RES_DIR GAME_NAME
# sets work (the installation folder; the game is $work/GAME_NAME) and pid
# (the program's, once the script starts it).
work=$(mktemp -d "${TMPDIR:-/tmp}/varn-session-XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/res"
cp "$2/tessel.varnfont" "$2/texturepack" "$2/varn.bmp" "$2/structures.xml" "$work/res/"
"$1" make-demo "$work/$3" >/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../x_program.sh"
