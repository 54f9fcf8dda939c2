#!/usr/bin/env bash
# The Windows release archive as a user gets it: unpacked into a fresh
# folder, holding Vantrel.exe and its guide with Windows line ends, and the
# unpacked program doing a full switch under Wine where it is put.
#
# package_test.sh ARCHIVE VERSION DIALOG_TEST MAKE_TERRAIN DIALOG_STATE HOLD_FILE
set -euo pipefail

archive=$1 version=$2 dialog_test=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$work" && cmake -E tar xf "$archive")
folder="$work/vantrel-$version"
[[ "$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort | tr '\n' ' ')" == "USER-GUIDE.txt Vantrel.exe " ]] ||
    fail "the archive holds $(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')"
[[ "$(head -n 1 "$folder/USER-GUIDE.txt")" == "Vantrel $version"$'\r' ]] ||
    fail "the guide is not of version $version, or has no Windows line ends"
grep -q "Copy the program (Vantrel.exe)" "$folder/USER-GUIDE.txt" || fail "the guide does not name the program"

"$dialog_test" mouse "$folder/Vantrel.exe" "$@"
