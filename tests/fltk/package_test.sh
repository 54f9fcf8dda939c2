#!/usr/bin/env bash
# The Linux release archive as a user gets it: unpacked into a fresh folder,
# holding the program, its guide, the licence and the notices of FLTK and the
# GCC runtime it contains, packed so that every build of a commit gives the
# same bytes; the program needing neither FLTK nor a C++ standard library
# from the system nor a glibc newer than 2.34, only the shared libraries the
# guide names, and doing a full switch where it is put.
#
# package_test.sh ARCHIVE VERSION END_TO_END_TEST MAKE_TERRAIN PRINT_LAYOUT REQUEST_CLOSE DISPLAY_FILE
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

tar -xzf "$archive" -C "$work"
folder="$work/vantrel-$version"
[[ "$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' ')" == "LICENSE THIRD-PARTY-NOTICES.txt USER-GUIDE.txt vantrel " ]] ||
    fail "the archive holds $(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')"
expect_reproducible_entries "$(tar -tvzf "$archive" --numeric-owner --full-time | awk '{ print $1, $2, $4 "T" $5, $6 }')"

head -n 1 "$folder/USER-GUIDE.txt" | grep -qx "Vantrel $version" || fail "the guide is not of version $version"
grep -q "Copy the program (vantrel)" "$folder/USER-GUIDE.txt" || fail "the guide does not name the program"
# shellcheck disable=SC1003 # a backslash, the separator the Linux guide must not use
expect_guide "$folder/USER-GUIDE.txt" "terrains/qtv7eur.lcf" '\'
expect_same_text "$folder/LICENSE" "$tests/../LICENSE"
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "1. FLTK 1.3, the window toolkit" libfltk1.3-dev
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "2. The GCC runtime libraries (libstdc++, libgcc)" \
    libstdc++-12-dev libgcc-12-dev

libraries=$(ldd "$folder/vantrel") || fail "ldd cannot read the program"
if grep -E 'libfltk|libstdc\+\+|not found' <<<"$libraries"; then
    fail "the program needs libraries a plain desktop may not have"
fi
grep -q 'libX11' <<<"$libraries" || fail "the program does not use the system's X11 libraries"

# glibc 2.34 (Debian 12, Ubuntu 22.04, RHEL 9) is the oldest it may need.
versions=$(objdump -T "$folder/vantrel" | grep -oE 'GLIBC_[0-9][0-9.]*' | sort -u -V) ||
    fail "objdump finds no glibc symbol in the program"
too_new=$(awk -F'[_.]' '$2 > 2 || ($2 == 2 && $3 > 34)' <<<"$versions")
[[ -z "$too_new" ]] || fail "the program needs glibc symbols newer than 2.34: $(
    objdump -T "$folder/vantrel" | grep -F -w -f <(echo "$too_new") | awk '{ print $NF, $(NF-1) }' | tr '\n' ' ')"

for needed in $(objdump -p "$folder/vantrel" | awk '$1 == "NEEDED" { print $2 }'); do
    grep -qw "$needed" "$folder/USER-GUIDE.txt" || fail "the guide does not name $needed, which the program uses"
done

"$end_to_end" mouse_and_keys "$folder/vantrel" "$@"
