#!/usr/bin/env bash
# The index's listing of a game folder stays what it was: `varn-codex list`
# of a folder the benchmark's generator lays out byte by byte (archives of
# every loaded type whose ids overlap, local files overriding them, duplicate
# ids, old-layout headers) must match the stored listings, which were made
# before the index took its present layout. Once with the default working
# set, once with a stored one that takes in plug-ins and leaves a Foundation
# out.
#   list_unchanged.sh VARN_CODEX GENERATOR EXPECTED_FOLDER
set -euo pipefail
tool=$1 generator=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$generator" game 16 120 300
for set in default plugins; do
  if [ "$set" = plugins ]; then
    mkdir -p res
    printf 'CodexWorkingSet "bench03.dat;bench01.dat;bench07.dat;bench02.dat;bench04.dat;bench15.dat;bench09.dat;"\n' \
      >res/prefs.txt
  fi
  "$tool" list game >"$set.txt" 2>"$set.err" || fail "varn-codex list ($set working set)"
  cmp -s "$set.txt" "$expected/$set.txt" || { diff "$expected/$set.txt" "$set.txt" | head -20; fail "$set listing"; }
  cmp -s "$set.err" "$expected/$set.err" || { diff "$expected/$set.err" "$set.err" | head -20; fail "$set warnings"; }
done
echo "listings unchanged"
