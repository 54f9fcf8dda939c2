#!/usr/bin/env bash
# The Windows release archive as a user gets it: unpacked into a fresh
# folder, holding Vantrel.exe, its guide, the licence and the notices of the
# GCC runtime, the mingw-w64 runtime and winpthreads it contains, every text
# with Windows line ends, packed so that every build of a commit gives the
# same bytes; and the unpacked program doing a full switch under Wine where
# it is put.
#
# package_test.sh ARCHIVE VERSION END_TO_END_TEST MAKE_TERRAIN PRINT_LAYOUT DIALOG_STATE HOLD_FILE
set -euo pipefail

archive=$1 version=$2 end_to_end=$3
shift 3
tests=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/archive_checks.sh
source "$tests/archive_checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$work" && cmake -E tar xf "$archive")
folder="$work/vantrel-$version"
[[ "$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort | tr '\n' ' ')" == "LICENSE THIRD-PARTY-NOTICES.txt USER-GUIDE.txt Vantrel.exe " ]] ||
    fail "the archive holds $(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')"
# An entry's line in zipinfo starts with its mode; its fifth column ends in
# "-" but for an entry with extra fields (owners, further times).
entries=$(zipinfo -T "$archive" |
    awk '$1 ~ /^[-d][-rwx]+$/ { print $1, ($5 ~ /-$/ ? "-" : "extra:" $5), $7, $8 }')
expect_reproducible_entries "$entries"

for text in LICENSE THIRD-PARTY-NOTICES.txt USER-GUIDE.txt; do
    ! grep -q $'[^\r]$' "$folder/$text" || fail "$text has lines without a Windows line end"
done
[[ "$(head -n 1 "$folder/USER-GUIDE.txt")" == "Vantrel $version"$'\r' ]] ||
    fail "the guide is not of version $version"
grep -q "Copy the program (Vantrel.exe)" "$folder/USER-GUIDE.txt" || fail "the guide does not name the program"
expect_guide "$folder/USER-GUIDE.txt" 'terrains\qtv7eur.lcf' /
expect_same_text "$folder/LICENSE" "$tests/../LICENSE"
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "1. The GCC runtime libraries (libstdc++, libgcc)" \
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "2. The mingw-w64 runtime and winpthreads" mingw-w64-i686-dev
! grep -q FLTK "$folder/THIRD-PARTY-NOTICES.txt" || fail "the notices name FLTK, which Vantrel.exe does not contain"

"$end_to_end" mouse_and_keys "$folder/Vantrel.exe" "$@"
