#!/usr/bin/env bash
# unc_start_test.sh SWITCH_FROM_OWN_FOLDER MAKE_TERRAIN
#
# A host installed on a share, the program started as \\server\share\...:
# Wine 8 names such a program by the relative "UNC\server\share\...", which
# the working folder would complete to a decoy's file. The program finds
# either the share's own terrain file or none, and the working folder's
# decoy is left untouched. The share is a folder of this test's that Wine
# serves under a server name of its own (dosdevices/unc/SERVER/SHARE).
set -euo pipefail

switch_from_own_folder=$1
make_terrain=$2
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# shellcheck source=tools/wine-env.sh
source "$tools/wine-env.sh"
vantrel_prepare_wine_prefix

work=$(mktemp -d)
server=vantrel-unc-$$
shares=$WINEPREFIX/dosdevices/unc
trap 'rm -f "$shares/$server"; rm -rf "$work"' EXIT
fail() {
    echo "unc_start_test: $*" >&2
    exit 1
}

mkdir -p "$shares" "$work/served/share/terrains" "$work/cwd/UNC/$server/share/terrains"
ln -s "$work/served" "$shares/$server"
cd "$work/cwd"
"$tools/wine-run.sh" "$make_terrain" default.lcf default
"$tools/wine-run.sh" "$make_terrain" new.lcf new
cp default.lcf "$work/served/share/terrains/qtv7eur.lcf"
cp default.lcf "UNC/$server/share/terrains/qtv7eur.lcf"
cp "$switch_from_own_folder" "$work/served/share/switch_from_own_folder.exe"

# The program prints the terrain file's name, the switch's result (0:
# written, 1: not opened), whether the probe then shows the new data, and
# the status: where it has no name, that it cannot tell its own folder,
# never that there is no terrain file beside it.
output=$("$tools/wine-run.sh" "\\\\$server\\share\\switch_from_own_folder.exe")
echo "the program printed: $output"
cmp "UNC/$server/share/terrains/qtv7eur.lcf" default.lcf ||
    fail "the decoy below the working folder was switched"
shared=$work/served/share/terrains/qtv7eur.lcf
new_status="Currently Installed - NEW Orlestan"
case $output in
$'\n1\n0\nCannot tell this program\'s folder')
    cmp "$shared" default.lcf || fail "no terrain file was named, but the share's changed"
    ;;
"\\\\$server\\share\\terrains\\qtv7eur.lcf"$'\n0\n1\n'"$new_status" | "\\\\?\\UNC\\$server\\share\\terrains\\qtv7eur.lcf"$'\n0\n1\n'"$new_status")
    cmp "$shared" new.lcf || fail "the share's terrain file does not hold the new data"
    ;;
*) fail "the program took a terrain file off the share" ;;
esac
