#!/usr/bin/env bash
# Saves in the real program under an X server, as a person makes them:
# - a new script is typed and saved under a file-size limit: the save fails
#   with its box; after Return the keyboard is the editor's again (a
#   character typed and Ctrl+S, the limit lifted, save both without a click);
# - another program then replaces the script's file (new bytes renamed over
#   it): Ctrl+S asks first. "Don't Overwrite" leaves that program's file as
#   it is, with no error box, and the editor still holds its change (closing
#   it asks "Save?"); "Save" asks again, and "Overwrite" writes the editor's
#   text.
# A screenshot of every state is kept in SHOTS; every wait has a deadline.
#   save_session.sh VARN64 VARN_CODEX CLOSE_WINDOW RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 codex=$2 close_window=$3 res=$4 shots=$5
source "$(dirname "$0")/program_session.sh" "$codex" "$res" game
rm -rf "$shots"
mkdir -p "$shots"
printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"
cd "$work"
start_program "$varn"

alive() { kill -0 "$pid" 2>/dev/null || fail "Varn64 ended: $(tail -5 stderr.txt)"; }
keys() { alive; xdotool windowfocus --sync "$id" key --delay 120 "$@"; }
# Message boxes are centred in the 1024 x 768 window.
box=340x160+340+300
box_up() { [ "$(differing "$1" "$2" $box)" -gt 2000 ]; }    # box_up BEFORE AFTER
box_gone() { [ "$(differing "$1" "$2" $box)" -lt 200 ]; }   # box_gone BEFORE AFTER
# The body of a tag file (after its 64-byte header).
body() { tail -c +65 "$1"; }

steady_shot 01-start 300x200+100+200 || fail "the window kept changing after the start"
# ---- New Script (File, fifth entry), named and typed.
xdotool mousemove --window "$id" 12 10 click 1
keys Down Down Down Down Down Down Return
type_text "Saved Script"
keys Return
editor_open() { [ "$(differing 01-start "$1" 300x200+100+200)" -gt 200 ]; }
until_shot 02-editor editor_open 02-editor || fail "the script editor did not open"
type_text "print mine"
steady_shot 03-typed $box || fail "the script editor kept changing"

# ---- A save that fails (a file-size limit): its box, Return, then a
# character and Ctrl+S reach the editor without a click.
prlimit --pid "$pid" --fsize=64:unlimited || fail "could not limit the program's file size"
keys ctrl+s
until_shot 04-save-failed box_up 03-typed 04-save-failed || fail "no box after the failed save"
[ -z "$(find game/local -name 'Saved Script')" ] || fail "the failed save wrote a file"
keys Return
until_shot 05-box-answered box_gone 03-typed 05-box-answered || fail "the error box stayed"
type_text "!"
prlimit --pid "$pid" --fsize=unlimited:unlimited || fail "could not lift the limit"
keys ctrl+s
script_file() { find game/local -type f -name 'Saved Script' | head -1; }
saved() { [ -n "$(script_file)" ]; }
until_true saved || fail "after the error box the editor did not get the keys: nothing saved"
file=$(script_file)
appears "$file" || fail "the script did not settle"
[ "$(body "$file")" = "print mine!" ] || fail "the saved script holds '$(body "$file")', not 'print mine!'"
echo "after the error box the keys went to the editor"

# ---- Another program replaces the file (its bytes renamed over it).
python3 - "$file" theirs <<'PY' || fail "could not make the other program's file"
import sys
head = open(sys.argv[1], 'rb').read()[:64]
text = b'print theirs'
open(sys.argv[2], 'wb').write(head[:48] + len(text).to_bytes(4, 'big') + head[52:] + text)
PY
"$codex" check theirs >check.txt 2>&1 || fail "the other program's file is not a tag: $(cat check.txt)"
cp theirs incoming
mv incoming "$file"
type_text "?"
steady_shot 06-changed $box || fail "the script editor kept changing"

# Ctrl+S asks; Tab, Return: "Don't Overwrite". No error box follows, the
# file is the other program's and the editor keeps its change.
keys ctrl+s
until_shot 07-asked box_up 06-changed 07-asked || fail "no question before replacing the changed file"
keys Tab Return
until_shot 08-declined box_gone 06-changed 08-declined || fail "a box stayed after Don't Overwrite"
cmp -s theirs "$file" || fail "Don't Overwrite changed the file: '$(body "$file")'"
echo "Don't Overwrite: the other program's file is byte-identical, no error box"

# Ctrl+W asks "Save?" (the editor is still changed); Return saves, which
# asks again; Return: "Overwrite".
keys ctrl+w
until_shot 09-save-question box_up 08-declined 09-save-question || fail "closing the changed editor asked nothing"
keys Return
asked_again() { box_up 08-declined "$1" && [ "$(differing 09-save-question "$1" $box)" -gt 2000 ]; }
until_shot 10-asked-again asked_again 10-asked-again || fail "saving asked nothing before replacing the file"
keys Return
overwritten() { [ "$(body "$file")" = "print mine!?" ]; }
until_true overwritten || fail "Overwrite wrote '$(body "$file")', not 'print mine!?'"
appears "$file" || fail "the script did not settle"
"$codex" check "$file" >check.txt 2>&1 || fail "varn-codex check: $(cat check.txt)"
echo "Overwrite: the editor's text is saved"
quit_through_quit_box
echo "save session complete; screenshots in $shots"
