#!/usr/bin/env bash
# varn-codex on game folders made to break it: named pipes, damaged files,
# Linux names that Windows reserves, header-only tags, entries that cannot
# be written and files of 2 GiB.
set -euo pipefail
tool=$1
make_demo=$2
demo_tool=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
# Every run has a deadline: a command that waits on a pipe fails the test.
codex() { timeout 120 "$tool" "$@"; }
# A tag file at $1 made from the demo's "My Notes" header with another name
# (offset 4), id (offset 40) and body size (offset 48, big-endian), each as
# printf escapes.
tag_like_notes() {
  head -c 64 "$work/game/local/text/My Notes" >"$1"
  printf "$2" | dd of="$1" bs=1 seek=4 conv=notrunc status=none
  printf "$3" | dd of="$1" bs=1 seek=40 conv=notrunc status=none
  printf "$4" | dd of="$1" bs=1 seek=48 conv=notrunc status=none
}

"$make_demo" "$work/game" "$demo_tool" >/dev/null
codex list "$work/game" >demo.txt 2>demo.err
[ -s demo.txt ] || fail "the demo game lists nothing"
[ ! -s demo.err ] || fail "the demo game gives warnings: $(cat demo.err)"

# Named pipes in "tags" and "plugins" are skipped with a line each.
cp -r "$work/game" "$work/piped"
mkfifo "$work/piped/tags/stuck.vdat" "$work/piped/plugins/also"
codex list "$work/piped" >piped.txt 2>piped.err || fail "list on a folder with pipes: exit $?"
cmp -s demo.txt piped.txt || fail "the pipes changed the list"
grep -q "'$work/piped/tags/stuck.vdat' was not loaded: it is a named pipe" piped.err || fail "no line for the pipe: $(cat piped.err)"
grep -q "'$work/piped/plugins/also' was not loaded: it is a named pipe" piped.err || fail "no line for the second pipe"

# The safe replacement's temporary files are no archives: one a build killed
# after its last write left whole and one cut short are neither listed nor
# warned about, and go since no process holds them, whatever pid their names
# hold; that of a build still under way (held locked, here by this shell)
# stays until its writer lets it go.
mkdir -p "$work/packed/local/text"
tag_like_notes packed.tag 'Killed\x00\x00' 'Kild' '\x00\x00\x00\x00'
cp packed.tag "$work/packed/local/text/Killed"
codex build "$work/packed" killed.vdat 6 100 2>/dev/null || fail "build of the killed build's archive"
cp -r "$work/game" "$work/killed"
cp "$work/packed/plugins/killed.vdat" "$work/killed/plugins/.varn-save-$$-1"
head -c 200 "$work/packed/plugins/killed.vdat" >"$work/killed/plugins/.varn-save-1-1"
cp "$work/packed/plugins/killed.vdat" "$work/killed/plugins/.varn-save-1-2"
exec 9<"$work/killed/plugins/.varn-save-1-2"
flock -n 9 || fail "the live temporary file could not be locked"
codex list "$work/killed" >killed.txt 2>killed.err
cmp -s demo.txt killed.txt || { diff demo.txt killed.txt || true; fail "a temporary file was listed"; }
[ ! -s killed.err ] || fail "a temporary file was warned about: $(cat killed.err)"
[ "$(cd "$work/killed/plugins" && ls -A | grep varn-save)" = ".varn-save-1-2" ] ||
  fail "stale temporary files were not removed, or a live one was: $(ls -A "$work/killed/plugins")"
exec 9<&-
codex list "$work/killed" >/dev/null 2>&1
[ -z "$(cd "$work/killed/plugins" && ls -A | grep varn-save)" ] || fail "a temporary file no longer held was left"

# A copy of the demo game in a folder named we|rd lists the same.
mkdir -p "$work/p"
cp -r "$work/game" "$work/p/we|rd"
codex list "$work/p/we|rd" >weird.txt 2>weird.err
cmp -s demo.txt weird.txt || { diff demo.txt weird.txt || true; fail "'we|rd' lists differently"; }
# And every character Windows reserves, in the game folder and its parent.
cp -r "$work/game" "$work/p/a\\b?c*d<e>f"
codex list "$work/p/a\\b?c*d<e>f" >reserved.txt 2>/dev/null
cmp -s demo.txt reserved.txt || fail "a game folder with \\?*<> lists differently"
# A build there writes into that folder, nowhere else.
codex build "$work/p/we|rd" built.vdat 1 1 2>/dev/null || fail "build in 'we|rd'"
[ -f "$work/p/we|rd/plugins/built.vdat" ] || fail "the build went elsewhere"
[ "$(ls "$work/p")" = "$(printf 'a\\b?c*d<e>f\nwe|rd')" ] || fail "a folder of another name: $(ls "$work/p")"

# Extraction into a folder whose name holds '\' writes there.
codex extract "$work/game/plugins/addon.vdat" "$work/out\\x/local" 2>/dev/null || fail "extract into out\\x"
[ -f "$work/out\\x/local/text/Addon Text" ] || fail "nothing in 'out\\x': $(find "$work" -path '*out*')"
[ ! -e "$work/out" ] || fail "extraction made 'out' instead"

# Damaged files: one line each on standard error, naming the file and why.
cp -r "$work/game" "$work/damaged"
d=$work/damaged
head -c 200 "$d/plugins/addon.vdat" >"$d/plugins/truncated.vdat"
head -c 200 /dev/zero | tr '\0' 'x' >"$d/tags/noise.vdat"
printf 'tiny' >"$d/tags/tiny.vdat"
head -c 40 "$d/local/text/My Notes" >"$d/local/text/Short Note"
codex list "$d" >damaged.txt 2>damaged.err || fail "list of the damaged folder failed"
cmp -s demo.txt damaged.txt || fail "the damaged files changed the list"
grep -q "'$d/plugins/truncated.vdat' was not loaded: it is not an archive" damaged.err || fail "truncated: $(cat damaged.err)"
grep -q "'$d/tags/noise.vdat' was not loaded: it is not an archive" damaged.err || fail "noise: $(cat damaged.err)"
grep -q "'$d/tags/tiny.vdat' was not loaded: it is shorter than an archive header (4 bytes)" damaged.err || fail "tiny"
grep -q "'$d/local/text/Short Note' was skipped: it is shorter than a tag header (40 bytes)" damaged.err ||
  fail "short tag: $(cat damaged.err)"
[ "$(wc -l <damaged.err)" = 4 ] || fail "one line per file: $(cat damaged.err)"

# A header-only local tag packs as an entry of no bytes.
cp -r "$work/game" "$work/hollow"
head -c 64 "$work/game/local/text/My Notes" >hollow.tag
# Size field (offset 48) 0, another id (offset 40) and name (offset 4).
printf '\x00\x00\x00\x00' | dd of=hollow.tag bs=1 seek=48 conv=notrunc status=none
printf 'Holo' | dd of=hollow.tag bs=1 seek=40 conv=notrunc status=none
printf 'Hollow\x00\x00' | dd of=hollow.tag bs=1 seek=4 conv=notrunc status=none
cp hollow.tag "$work/hollow/local/text/Hollow"
codex build "$work/hollow" hollow.vdat 1 1 2>build.err || fail "build with a header-only tag: $(cat build.err)"
codex check "$work/hollow/plugins/hollow.vdat" >/dev/null || fail "the archive with an empty entry does not check"
codex extract "$work/hollow/plugins/hollow.vdat" "$work/hollow-out" 2>/dev/null || fail "extract of the empty entry"
cmp "$work/hollow-out/text/Hollow" hollow.tag || fail "the header-only tag did not come back"

# Entries that cannot be written: non-zero exit and how many.
mkdir -p "$work/blocked"
printf 'a file where the group folder should be' >"$work/blocked/text"
set +e
codex extract "$work/game/tags/foundation.vdat" "$work/blocked" 2>extract.err
code=$?
set -e
[ "$code" != 0 ] || fail "extract with unwritable entries exited 0"
grep -Eq "3 of the [0-9]+ entries of '$work/game/tags/foundation.vdat' could not be written" extract.err ||
  fail "no count: $(cat extract.err)"
[ -f "$work/blocked/collection references/Hero Reference" ] || fail "the other entries were not written"
grep -qxF "'$work/blocked/text/Credits': Not a directory" extract.err || fail "no file and reason: $(cat extract.err)"

# An entry cut by a file-size limit: which file, and the system's reason.
mkdir -p "$work/big/local/text"
# A body of 256 KiB.
tag_like_notes entry.tag 'Big\x00\x00\x00\x00\x00' 'BigT' '\x00\x04\x00\x00'
head -c 262144 /dev/zero >>entry.tag
cp entry.tag "$work/big/local/text/Big"
codex build "$work/big" ref.vyr 1 1 2>/dev/null || fail "build of the big entry"
set +e
(ulimit -f 128; codex extract "$work/big/plugins/ref.vyr" "$work/big-out") 2>big.err
code=$?
set -e
[ "$code" = 1 ] || fail "extract under a file-size limit exited $code: $(cat big.err)"
grep -qxF "'$work/big-out/text/Big': File too large" big.err || fail "no file and reason: $(cat big.err)"
[ -z "$(ls -A "$work/big-out/text")" ] || fail "a cut file was left: $(ls -A "$work/big-out/text")"

# A 2 GiB tag file (sparse) is checked as one, not called short.
head -c 64 "$work/game/local/text/My Notes" >big.tag
printf '\x7f\xff\xff\xc0' | dd of=big.tag bs=1 seek=48 conv=notrunc status=none
truncate -s 2147483648 big.tag
codex check big.tag >big.txt 2>big.err || fail "2 GiB tag file: $(cat big.err)"
grep -q "2147483584 bytes of body" big.txt || fail "2 GiB: $(cat big.txt)"
truncate -s 2147483648 zeros.bin
if codex check zeros.bin 2>zeros.err; then fail "2 GiB of zeros accepted"; fi
if grep -q "shorter" zeros.err; then fail "2 GiB called short: $(cat zeros.err)"; fi
echo "varn-codex hostile checks passed"
