#!/usr/bin/env bash
# Starts the real Varn64 under an X server on a game folder made to break
# it: named pipes in "tags" and "plugins", a truncated archive, an archive
# with a bad header, a local tag file cut short, and a broken XML definition
# beside the program's own. The program must reach its first frame, skip
# every one of them with a line in the log file naming the file and why,
# show the Log Viewer, and quit through its quit box. Screenshots of each
# state are kept in SHOTS. Every wait has a deadline; the program is killed
# if it outlives the test.
#   hostile_game_session.sh VARN64 VARN_CODEX CLOSE_WINDOW RES_DIR SHOTS
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$(dirname "$0")/../own_display.sh" bash "$0" "$@"
fi
varn=$1 codex=$2 close_window=$3 res=$4 shots=$5
source "$(dirname "$0")/program_session.sh" "$codex" "$res" game
rm -rf "$shots"
mkdir -p "$shots"
g=$work/game
mkfifo "$g/tags/stuck.vdat" "$g/plugins/pipe"
head -c 200 "$g/plugins/addon.vdat" >"$g/plugins/truncated.vdat"
head -c 256 /dev/zero | tr '\0' 'x' >"$g/tags/bad-header.vdat"
head -c 40 "$g/local/text/My Notes" >"$g/local/text/Cut Note"
printf '<varnxmlfile><struct name="open">' >"$work/res/broken.xml"
printf 'VyrmPath "game/"\nShowSplash 0\nOsWindowSizeX 1024\nOsWindowSizeY 768\n' >"$work/res/prefs.txt"

cd "$work"
start_program "$varn"
# The first frame: the main loop was entered and the window holds a drawing
# (the desktop, the archive browser and the Log Viewer), not a black field.
# (start_program has waited for the main loop.)
grep -q '^Entering main loop...$' varn_log.txt || fail "start-up never reached the main loop: $(cat varn_log.txt)"
drawn() { [ "$(identify -format '%k' "$shots/started.png")" -gt 8 ]; }
# (As it stays where the raised Log Viewer is looked for.)
steady_shot started 300x150+290+130 drawn || fail "no first frame: the window stays one colour"

expect_line() {
  grep -qF -- "$1" varn_log.txt || fail "no log line '$1': $(cat varn_log.txt)"
}
expect_line "[Codex] the archive 'game/tags/stuck.vdat' was not loaded: it is a named pipe."
expect_line "[Codex] the archive 'game/plugins/pipe' was not loaded: it is a named pipe."
expect_line "[Codex] the archive 'game/plugins/truncated.vdat' was not loaded: it is not an archive"
expect_line "[Codex] the archive 'game/tags/bad-header.vdat' was not loaded: it is not an archive"
expect_line "[Codex] the tag file 'game/local/text/Cut Note' was skipped: it is shorter than a tag header (40 bytes)."
expect_line "[Definitions] the definition file 'res/broken.xml' was skipped: it is not well-formed XML"
[ "$(grep -c 'was not loaded\|was skipped' varn_log.txt)" = 6 ] || fail "one line per file: $(cat varn_log.txt)"

# The Log Viewer came up with the warnings, under the archive browser that
# opened after it: a click on its title bar raises it over the browser.
xdotool mousemove --window "$id" 200 75 click 1
raised() { [ "$(differing started log-viewer 300x150+290+130)" -gt 500 ]; }
until_shot log-viewer raised || fail "the Log Viewer did not come to the front"
quit_through_quit_box
echo "started past the pipes, logged every skipped file and quit"
