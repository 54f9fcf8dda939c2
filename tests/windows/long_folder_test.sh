#!/usr/bin/env bash
# long_folder_test.sh SWITCH_FROM_OWN_FOLDER MAKE_TERRAIN
#
# A host installed in a folder whose Windows name is past MAX_PATH (260
# characters), here more than 300: the program finds its own folder there
# and switches the terrain file below it, which Windows opens whole only by
# its extended \\?\ name. Wine starts a program at such a name only from
# outside, as this script does; CreateProcessW refuses it.
set -euo pipefail

switch_from_own_folder=$1
make_terrain=$2
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# shellcheck source=tools/wine-env.sh
source "$tools/wine-env.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "long_folder_test: $*" >&2
    exit 1
}
# The name Windows gives a path, on the drive Z: that Wine maps to the root
# (winepath stops at MAX_PATH).
windows_name() {
    local name=${1//\//\\}
    echo "Z:$name"
}

cd "$work"
"$tools/wine-run.sh" "$make_terrain" default.lcf default
"$tools/wine-run.sh" "$make_terrain" new.lcf new
host=$work
level=0
while name=$(windows_name "$host") && ((${#name} <= 300)); do
    host+="/Host install folder $((++level))"
done
mkdir -p "$host/terrains"
cp default.lcf "$host/terrains/qtv7eur.lcf"
cp "$switch_from_own_folder" "$host/switch_from_own_folder.exe"

# The program prints the terrain file's name, the switch's result (0:
# written), whether the probe then shows the new data, and the status.
output=$("$tools/wine-run.sh" "$host/switch_from_own_folder.exe")
terrain=$(windows_name "$host/terrains/qtv7eur.lcf")
expected=$(printf '%s\n0\n1\nCurrently Installed - NEW Orlestan' "$terrain")
[[ $output == "$expected" ]] || fail "the program printed: $output"
cmp "$host/terrains/qtv7eur.lcf" new.lcf || fail "the terrain file does not hold the new data"
