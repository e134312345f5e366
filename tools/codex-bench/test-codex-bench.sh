#!/usr/bin/env bash
# Keeps the indexing benchmark honest on a small folder of its shape: every
# archive and tag file the generator lays out by hand passes `varn-codex
# check`, `varn-codex list` shows what the folder holds, and the baseline and
# the timer run.
#   test-codex-bench.sh VARN_CODEX GENERATOR BASELINE RATIO
set -euo pipefail
tool=$1 generator=$2 baseline=$3 ratio=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# 16 archives (four of each type; n and n + 8 hold the same ids), 60
# entries each, 200 local files: files 97 and 194 repeat the id of the file
# before them in their folder, 7, 57, 107 and 157 have old-layout headers.
"$generator" game 16 60 200
[ "$(ls game/tags | wc -l)" = 8 ] || fail "Foundation and Patch archives go to tags"
[ "$(ls game/plugins | wc -l)" = 8 ] || fail "AddOn and Plugin archives go to plugins"
[ "$(find game/local -type f | wc -l)" = 200 ] || fail "200 local files"
# Every archive, and the local files numbered ...7 (the old-layout ones among them).
for f in game/tags/* game/plugins/* game/local/*/*7; do
  "$tool" check "$f" >/dev/null || fail "check $f"
done

"$tool" list game >list.txt 2>list.err
[ "$(grep -c 'duplicate tagids detected' list.err)" = 2 ] || { cat list.err; fail "two duplicate ids"; }
grep -q "'local 00097' and 'local 00087'" list.err || fail "the later file of a duplicate is named first"
# Every local file but the two duplicates is listed from the local folder.
[ "$(grep -c $'\tlocal$' list.txt)" = 198 ] || fail "198 local tags listed"
# Plugins are not in the default working set.
if grep -qE $'\tbench(03|07|11|15)\\.dat$' list.txt; then fail "a plugin archive supplies a tag"; fi
grep -qE $'\tbench(02|06|10|14)\\.dat$' list.txt || fail "the add-ons supply tags"
# Foundations 0 and 8 hold the same tags: the greater file name wins each.
grep -qE $'\tbench08\\.dat$' list.txt || fail "bench08 supplies tags"
if grep -qE $'\tbench00\\.dat$' list.txt; then fail "bench00 loses to bench08 on every tag"; fi
# One line per tag, sorted by group and id.
[ "$(cut -f1,2 list.txt | sort -u | wc -l)" = "$(wc -l <list.txt)" ] || fail "a tag listed twice"

"$baseline" game >base.txt || fail "baseline"
grep -q 'bytes read' base.txt || fail "baseline output"
"$ratio" 1 "$tool" list game -- "$baseline" game >ratio.txt || fail "timer"
grep -q '^ratio' ratio.txt || fail "timer output"
echo "codex benchmark checks passed"
