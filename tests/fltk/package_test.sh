#!/usr/bin/env bash
# The Linux release archive as a user gets it: unpacked into a fresh folder,
# holding the program and its guide, the program needing neither FLTK nor a
# C++ runtime from the system, and doing a full switch where it is put.
#
# package_test.sh ARCHIVE VERSION END_TO_END_TEST MAKE_TERRAIN TERRAIN_CHECK REQUEST_CLOSE DISPLAY_FILE
set -euo pipefail

archive=$1 version=$2 end_to_end=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tar -xzf "$archive" -C "$work"
folder="$work/vantrel-$version"
[[ "$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')" == "USER-GUIDE.txt vantrel " ]] ||
    fail "the archive holds $(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')"
head -n 1 "$folder/USER-GUIDE.txt" | grep -qx "Vantrel $version" || fail "the guide is not of version $version"
grep -q "Copy the program (vantrel)" "$folder/USER-GUIDE.txt" || fail "the guide does not name the program"

libraries=$(ldd "$folder/vantrel") || fail "ldd cannot read the program"
if grep -E 'libfltk|libstdc\+\+|not found' <<<"$libraries"; then
    fail "the program needs libraries a plain desktop may not have"
fi
grep -q 'libX11' <<<"$libraries" || fail "the program does not use the system's X11 libraries"

"$end_to_end" mouse_and_keys "$folder/vantrel" "$@"
