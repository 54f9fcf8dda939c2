#!/usr/bin/env bash
# make_terrain_test.sh MAKE_TERRAIN: the demo's terrain maker answers --help
# with its usage, refuses options and data sets it does not know, and writes
# no file then, not even one named after the option.
set -euo pipefail
make_terrain=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
check() {
    echo "FAIL: make_terrain $arguments: $*" >&2
    failures=$((failures + 1))
}
# arguments | exit status | where the usage goes (out, err, -) | the file it writes (or -)
while IFS='|' read -r arguments status usage written; do
    read -ra words <<<"$arguments"
    actual=0
    "$make_terrain" "${words[@]}" >out 2>err || actual=$?
    [[ $actual == "$status" ]] || check "exits with $actual, not $status"
    case $usage in
    out | err) grep -q '^usage: make_terrain PATH \[default|new\]$' "$usage" || check "prints no usage on std$usage" ;;
    esac
    created=$(find . -mindepth 1 -not -name out -not -name err -printf '%P ')
    [[ ${created% } == "${written/#-/}" ]] || check "leaves \"$created\" behind, not \"$written\""
    find . -mindepth 1 -not -name out -not -name err -delete
done <<'CASES'
--help|0|out|-
-h|2|err|-
--version|2|err|-
--help new|2|err|-
terrain.lcf --help|2|err|-
terrain.lcf bogus|2|err|-
terrain.lcf new extra|2|err|-
|2|err|-
terrain.lcf|0|-|terrain.lcf
terrain.lcf new|0|-|terrain.lcf
CASES
((failures == 0)) || exit 1
echo "make_terrain answers --help and refuses what it does not know"
