#!/usr/bin/env bash
# Drives the real Varn64 from its menu bar under an X server, as a person
# would: the mouse opens File, the arrow keys walk to Tools, Window, Debug
# and Help; New Script makes a script that is typed and saved; the Window
# menu lists the open windows and raises one; "Close All Windows" stops at
# the script editor when its question is answered "Cancel", and goes past
# the Log Viewer, which it only hides; the Log Viewer shows the tag
# database's start-up warning (a duplicate tag id in the game folder); About
# and the Window Spy (held inside the desktop) open; a resize of the window
# is stored and used by the next start; File > Exit quits; Convert 3DMF to
# LWO names the textures it could not write in a box. A screenshot of
# every state is kept in SHOTS. Every wait has a deadline; the program is
# killed if it outlives the test.
#   menu_bar_session.sh VARN64 VARN_CODEX RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 codex=$2 res=$3 shots=$4
source "$(dirname "$0")/program_session.sh" "$codex" "$res" game
rm -rf "$shots"
mkdir -p "$shots"
# A second file with the tag id of "My Notes": the scan warns about it.
cp "$work/game/local/text/My Notes" "$work/game/local/text/My Notes Twin"
printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"

cd "$work"
alive() { kill -0 "$pid" 2>/dev/null || fail "Varn64 ended: $(tail -5 stderr.txt)"; }
# Every key, click and text below is handled before the next (the xdotool of
# x_program.sh settles), so a shot shows what the input before it did.
shot() {  # shot NAME: the window as it is now
  alive
  import -silent -window "$id" "$shots/$1.png" || fail "no screenshot $1"
}
# Pixels that differ between two shots inside a rectangle WxH+X+Y.
differing() {
  convert "$shots/$1.png" -crop "$3" +repage crop-a.png
  convert "$shots/$2.png" -crop "$3" +repage crop-b.png
  local n
  n=$( (compare -metric AE crop-a.png crop-b.png null: 2>&1 || true) | grep -o '^[0-9]*' | head -1)
  echo "${n:-0}"
}
# The checks below look at the window as it is now (the shot AFTER) and
# take it again until it shows what they check: the input before them has
# been handled (settled), but a slow program may not have drawn its result
# yet (the frame after a modal box ends is drawn a step later). The last
# shot is kept when the deadline passes. A shot BEFORE that is taken after
# an input is taken until it stays the same (steady_shot).
#   until_pixels AFTER TEST: takes AFTER until TEST (a command) succeeds
until_pixels() {
  local after=$1 end=$((SECONDS + wait_seconds))
  shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    shot "$after"
  done
}
changed_in() { n=$(differing "$1" "$2" "$3"); [ "$n" -gt 200 ]; }
same_in() { n=$(differing "$1" "$2" "$3"); [ "$n" -lt 20 ]; }
expect_change() {  # expect_change BEFORE AFTER RECT WHAT
  local n
  until_pixels "$2" changed_in "$1" "$2" "$3" || fail "$4 ($n pixels changed in $3; $shots/$2.png)"
}
keys() { alive; xdotool windowfocus --sync "$id" key --delay 120 "$@"; }
click() { alive; xdotool mousemove --window "$id" "$1" "$2" click 1; }
expect_same() {  # expect_same BEFORE AFTER RECT WHAT
  local n
  until_pixels "$2" same_in "$1" "$2" "$3" || fail "$4 ($n pixels changed in $3; $shots/$2.png)"
}
# The bar's first entry, "File", starts 4 pixels in; Down highlights its
# first entry, from where the arrow keys walk the menus.
open_file_menu() { click 12 10; keys Down; }
# A strip of the File menu that no other menu covers.
file_strip=26x140+4+30

start_program "$varn"
steady_shot 01-start 400x300+0+26 || fail "the window kept changing after the start"
grep -q "duplicate tagids" stderr.txt && fail "the start-up warning went to standard error, not to the Log Viewer"

# ---- the five menus, the first opened with the mouse, the others with the arrow keys.
open_file_menu
shot 02-file-menu
expect_change 01-start 02-file-menu $file_strip "File did not open"
keys Right
shot 03-tools-menu
expect_same 01-start 03-tools-menu $file_strip "File stayed open"
expect_change 01-start 03-tools-menu 150x80+45+190 "Tools did not open"
keys Right
shot 04-window-menu
expect_change 01-start 04-window-menu 100x16+85+32 "Window did not open"
keys Right
shot 05-debug-menu
expect_same 01-start 05-debug-menu 40x20+85+54 "Window stayed open"
expect_change 01-start 05-debug-menu 60x16+142+32 "Debug did not open"
keys Right
shot 06-help-menu
expect_change 01-start 06-help-menu 60x16+192+32 "Help did not open"
keys Escape
shot 07-menus-closed
expect_same 01-start 07-menus-closed 400x300+0+26 "the menus did not close"

# ---- Log Viewer (shown by the warning at start): closed, then opened from Tools.
click 617 75
shot 08-log-viewer-closed
expect_change 07-menus-closed 08-log-viewer-closed 120x20+40+90 "the Log Viewer did not close"
open_file_menu
keys Right Down Down Down Down Return
shot 09-log-viewer
expect_same 07-menus-closed 09-log-viewer 420x26+168+92 "the Log Viewer did not come back with its channel"

# ---- New Script: named, typed, saved with Ctrl+S.
open_file_menu
keys Down Down Down Down Down Return
shot 10-new-script-prompt
type_text "Menu Script"
keys Return
shot 11-script-editor
type_text "print menu"
keys ctrl+s
shot 12-script-saved
saved_file() { script_file=$(find game/local -type f -name 'Menu Script' | head -1); [ -n "$script_file" ]; }
until_true saved_file || fail "the new script was not saved: $(find game/local -type f)"
appears "$script_file" || fail "the saved script did not settle"
grep -q "print menu" "$script_file" || fail "the saved script lacks the typed text"
saved=$(md5sum <"$script_file")

# ---- Window menu: lists the open windows; the second one is raised.
open_file_menu
keys Right Right
shot 13-window-menu-listed
keys Down Down Down Return
steady_shot 14-window-raised 80x14+290+68 || fail "the raised window kept changing"

# ---- Close All Windows: the script editor (changed again) asks; "Cancel".
keys Escape
type_text " more"
open_file_menu
keys Right Right Return
shot 15-save-question
keys Tab Tab Return
shot 16-after-cancel
[ "$(md5sum <"$script_file")" = "$saved" ] || fail "Cancel saved the script"
# The Log Viewer, listed after the editor, was not closed (hidden).
expect_same 14-window-raised 16-after-cancel 80x14+290+68 "a window after the editor was closed"
open_file_menu
keys Right Right
shot 17-window-menu-after-cancel
keys Escape

# ---- Window Spy and About.
open_file_menu
keys Right Right Right Return
shot 18-window-spy
# Pixels of a colour (within fuzz%, 6 by default) in a rectangle of a shot.
count() {  # count SHOT W H X Y COLOUR
  convert "$shots/$1.png" -crop "$2x$3+$4+$5" +repage -fuzz "${fuzz:-6}%" -fill black +opaque "$6" -fill white \
    -opaque "$6" -format "%[fx:int(mean*w*h+0.5)]" info:
}
title_blue="rgb(48,105,205)"
# The spy opens at the second cascade position (the script editor took the
# first), 700 pixels tall: held inside the desktop, its bottom is the
# screen's last row and its title bar lies at 68 (at 140 it would run 44
# rows off the bottom).
spy_title_at_68() { [ "$(fuzz=15 count 18-window-spy 560 12 120 76 "$title_blue")" -gt 5000 ]; }
until_pixels 18-window-spy spy_title_at_68 || fail "the Window Spy runs off the bottom ($shots/18-window-spy.png)"

# ---- Close All Windows with the Log Viewer in front: its close request
# hides it, which counts as closed, so the command goes on: the Window Spy
# closes and the script editor asks again; "Cancel".
open_file_menu
keys Right Down Down Down Down Return
steady_shot 18a-log-viewer-in-front 676x280+36+120 || fail "the Log Viewer in front kept changing"
open_file_menu
keys Right Right Return
shot 18b-save-question-again
expect_change 18a-log-viewer-in-front 18b-save-question-again 400x60+312+340 \
  "Close All Windows stopped at the Log Viewer (no question from the script editor)"
keys Tab Tab Return
shot 18c-after-second-cancel
spy_closed() { [ "$(fuzz=15 count 18c-after-second-cancel 560 12 120 76 "$title_blue")" -lt 100 ]; }
until_pixels 18c-after-second-cancel spy_closed || fail "the Window Spy behind the Log Viewer stayed open"
expect_change 18a-log-viewer-in-front 18c-after-second-cancel 26x180+36+120 "the Log Viewer was not hidden"
[ "$(md5sum <"$script_file")" = "$saved" ] || fail "the second Cancel saved the script"
open_file_menu
keys Left Return
shot 19-about
click 300 300
shot 20-about-ended

# ---- Build Generic Archive: the popup, its fields typed, OK, the result box.
open_file_menu
keys Right Down Down Down Down Down Down Down Return
shot 21-archive-popup
# Into the name and URL boxes of the popup centred on the screen: the old
# texts are erased and new ones typed; then OK, and Return on the result box.
replace_field() {  # replace_field X Y TEXT
  click "$1" "$2"
  keys End $(printf 'BackSpace %.0s' $(seq 1 20))
  type_text "$3"
}
replace_field 510 268 "menu.vdat"
replace_field 510 290 "https://example.org/menu"
replace_field 510 312 "7"
shot 22-archive-fields
click 631 533
steady_shot 23-archive-result 420x40+168+92 || fail "the archive result kept changing"
keys Return
appears game/plugins/menu.vdat || fail "no archive was written: $(ls game/plugins)"
# The archive's header: type 1, version 7, the name and the URL as typed.
header=$(od -A n -t x1 -N 4 game/plugins/menu.vdat | tr -d ' \n')
[ "$header" = "00010007" ] || fail "archive type and version: $header"
[ "$(dd if=game/plugins/menu.vdat bs=1 skip=4 count=9 2>/dev/null)" = "menu.vdat" ] || fail "archive name"
[ "$(dd if=game/plugins/menu.vdat bs=1 skip=36 count=24 2>/dev/null)" = "https://example.org/menu" ] || fail "archive URL"

# ---- Search Text Tags (the last Tools entry): the matches in the Log Viewer.
open_file_menu
keys Right Up Return
shot 24-search-prompt
type_text "welcome"
keys Return
open_file_menu
keys Right Down Down Down Down Return
shot 25-search-results
expect_change 23-archive-result 25-search-results 420x40+168+92 "the Log Viewer does not show the search"

# ---- A resize is stored; File > Exit (the script question: "Discard").
xdotool windowsize --sync "$id" 900 640 || fail "could not resize the window"
shot 26-resized
open_file_menu
keys Up Return
# "Really Quit Varn?": Return presses its focused "Quit".
keys Return
shot 27-quit-asked
# "Discard" in the box centred on the 900 x 640 screen.
click 449 350
ended_well
[ "$(md5sum <"$script_file")" = "$saved" ] || fail "Discard saved the script"
grep -q '^OsWindowSizeX 900$' res/prefs.txt || fail "width not stored: $(cat res/prefs.txt)"
grep -q '^OsWindowSizeY 640$' res/prefs.txt || fail "height not stored: $(cat res/prefs.txt)"

# ---- The next start opens at the stored size.
start_program "$varn"
geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
shot 28-next-start
[ "$geometry" = "900x640" ] || fail "the next start opened at $geometry"
kill -9 "$pid"
pid=

# ---- Tools > Convert 3DMF to LWO, its file and folder chosen through the
# scripted dialogs, into a folder where folders stand in the way of both
# textures: the object is written, then one box names each texture file and
# why; Return answers it.
cat >crate.3dmf <<'MODEL'
3DMetafile ( 1 6 Normal tableofcontents0> )
TriMesh ( 1 0 0 0 3 0  0 1 2  0 0 0  1 0 0  0 1 0  0 0 0 1 1 0 False )
AttributeArray ( 2 0 2 0 0  0 0  1 0  0 1 )
PixmapTexture ( 4 1 16 32 ARGB32 BigEndian BigEndian 0x10FF000080FFFFFF20FF0000FF0000FF )
TriMesh ( 1 0 0 0 3 0  0 1 2  0 0 0.5  1 0 0.5  0 1 0.5  0 0 0.5 1 1 0.5 False )
PixmapTexture ( 4 1 16 32 ARGB32 BigEndian BigEndian 0x000000FF7F00FF00FF00FF00FF00FF00 )
MODEL
mkdir -p lwo/Pixmap0.png lwo/Pixmap1.png
printf '%s\n%s\n' "$work/crate.3dmf" "$work/lwo/" >dialogs.txt
start_program "$varn" "script:$work/dialogs.txt"
steady_shot 29-before-lwo 400x200+250+220 || fail "the window kept changing before the LightWave export"
open_file_menu
keys Right Up Up Up Up Return
appears lwo/crate.lwo || fail "no object was written: $(ls -R lwo)"
shot 30-lwo-texture-failures
expect_change 29-before-lwo 30-lwo-texture-failures 400x200+250+220 "no box named the textures that were not written"
keys Return
shot 31-lwo-box-answered
expect_same 29-before-lwo 31-lwo-box-answered 400x200+250+220 "Return did not answer the texture box"
[ -d lwo/Pixmap0.png ] && [ -d lwo/Pixmap1.png ] || fail "a folder in a texture's place was replaced"
kill -9 "$pid"
pid=
echo "menu bar session complete; screenshots in $shots"
