#!/usr/bin/env bash
# End-to-end check of varn-codex on a demo game folder: list, check,
# extract and rebuild byte for byte, and refusal of broken files.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The plain demo game of make-demo (tools/make-demo-game adds the editors' tags).
"$tool" make-demo "$work/game" >/dev/null
"$tool" list "$work/game" >list.txt 2>list.err
expected=$(printf '%s\n' \
  'core\tHeRe\tHero Reference\t384\tfoundation.vdat' \
  'core\tLoRe\tLocal Reference\t384\tlocal' \
  'scri\tLoSc\tLocal Script\t12\tlocal' \
  'scri\tStSc\tStart Script\t12\tfoundation.vdat' \
  'stli\tAdSt\tAddon Strings\t14\taddon.vdat' \
  'text\tAdTe\tAddon Text\t27\taddon.vdat' \
  'text\tCred\tCredits\t28\tfoundation.vdat' \
  'text\tMyNo\tMy Notes\t32\tlocal' \
  'text\tPaNo\tPatch Notes\t17\tpatch.vdat' \
  'text\tRule\tRules\t19\tpatch.vdat' \
  'text\tWelc\tWelcome\t48\tlocal')
[ "$(cat list.txt)" = "$(printf "$expected")" ] || { cat list.txt; fail "list output"; }

# A stored working set replaces the default one.
mkdir -p res
printf 'CodexWorkingSet "plugin.vdat;foundation.vdat;"\nVyrmPath "elsewhere/"\n' >res/prefs.txt
"$tool" list "$work/game" >list2.txt 2>/dev/null
grep -q $'text\tRule\tRules\t38\tplugin.vdat' list2.txt || { cat list2.txt; fail "working set from prefs"; }
grep -q $'text\tPlRe\tPlugin Readme' list2.txt || fail "the plugin is enabled"
if grep -q 'Addon Text' list2.txt; then fail "the add-on is not in the stored set"; fi

for f in "$work"/game/tags/* "$work"/game/plugins/* "$work"/game/local/text/*; do
  "$tool" check "$f" >/dev/null || fail "check $f"
done

# Extract and build again: byte-identical.
"$tool" extract "$work/game/plugins/addon.vdat" "$work/copy/local" 2>/dev/null
"$tool" build "$work/copy" addon.vdat 6 100 https://example.org/varn-demo 0 2>/dev/null
cmp "$work/game/plugins/addon.vdat" "$work/copy/plugins/addon.vdat" || fail "rebuilt archive differs"
# An archive whose URL holds a tag signature where a tag header keeps it.
"$tool" build "$work/copy" odd.vdat 1 1 "$(printf 'u%.0s' $(seq 24))vyr2" 2>/dev/null
"$tool" check "$work/copy/plugins/odd.vdat" >odd.txt || fail "check of an archive with 'vyr2' at offset 60"
grep -q '^ok: archive' odd.txt || fail "the archive was taken for a tag file"
[ ! -e elsewhere ] || fail "the stored game folder was used in place of the given one"
rm -rf res

# A folder that is not there is no empty game.
if "$tool" list "$work/no such game" >none.txt 2>reason.txt; then fail "list of a missing folder succeeded"; fi
[ ! -s none.txt ] || fail "list of a missing folder printed rows"
grep -q "cannot list '$work/no such game': No such file or directory" reason.txt || { cat reason.txt; fail "no reason"; }
if "$tool" list "$work/game/tags/foundation.vdat" 2>reason.txt; then fail "list of a file succeeded"; fi
grep -q "it is not a folder" reason.txt || { cat reason.txt; fail "no reason for a file"; }

# Broken files are refused with a reason.
head -c 100 "$work/game/plugins/addon.vdat" >short.bin
if "$tool" check short.bin 2>reason.txt; then fail "short file accepted"; fi
[ -s reason.txt ] || fail "no reason given"
head -c 70 "$work/game/local/text/My Notes" >cut.tag
if "$tool" check cut.tag 2>/dev/null; then fail "cut tag accepted"; fi
# An archive entry whose size runs past the end is reported.
cp "$work/game/plugins/addon.vdat" bad.vdat
printf '\xff\xff\xff\xff' | dd of=bad.vdat bs=1 seek=$((128 + 48)) conv=notrunc status=none
if "$tool" check bad.vdat 2>reason.txt; then fail "entry past the end accepted"; fi
grep -q "lies outside its file" reason.txt || fail "no warning for the bad entry"
# The failure is the reader's own sentence, the entry's name in it read as
# text even where it looks like a format.
printf '%%s%%n%%s' | dd of=bad.vdat bs=1 seek=$((128 + 4)) conv=notrunc status=none
if "$tool" check bad.vdat 2>reason.txt; then fail "entry past the end accepted"; fi
grep -qF "'bad.vdat': entry '%s%n%s" reason.txt || { cat reason.txt; fail "the failure does not give the warning"; }

# Names are printed with unprintable bytes and the backslash escaped.
mkdir -p "$work/esc/local/text"
{
  printf '\xff\xff\x00\x00'
  printf 'Caf\xe9\\x\ty'; head -c $((32 - 8)) /dev/zero
  printf 'textesc1\x00\x00\x00\x40\x00\x00\x00\x01\x00\x00\x00\x00\x00\x01\xff\xffvyr2'
  printf 'b'
} >"$work/esc/local/text/escaped"
"$tool" list "$work/esc" >esc.txt 2>/dev/null
[ "$(cat esc.txt)" = "$(printf 'text\tesc1\tCaf\\xe9\\x5cx\\x09y\t1\tlocal')" ] || { cat esc.txt; fail "escaping"; }
echo "varn-codex checks passed"
