#!/usr/bin/env bash
# The Linux release archive as a user gets it: unpacked into a fresh folder,
# holding the program, its guide, its manual page, the licence and the
# notices of FLTK and the GCC runtime it contains, packed so that every build of a commit gives the
# same bytes, with its bill of materials beside it; the program hardened as
# the table below has it, needing neither FLTK nor a C++ standard library
# from the system nor a glibc newer than 2.34, only the shared libraries the
# guide names, and doing a full switch where it is put.
#
# package_test.sh ARCHIVE SBOM VERSION END_TO_END_TEST MAKE_TERRAIN PRINT_LAYOUT REQUEST_CLOSE DISPLAY_FILE
# shellcheck source=tests/archive_checks.sh
source "$(dirname "$0")/../archive_checks.sh"
archive=$1 sbom=$2 version=$3 end_to_end=$4
shift 4
make_terrain=$1

unpack_archive "$archive" "$version" vantrel LICENSE vantrel.1
program="$folder/vantrel"

head -n 1 "$folder/USER-GUIDE.txt" | grep -qx "Vantrel $version" || fail "the guide is not of version $version"
grep -q "Copy the program (vantrel)" "$folder/USER-GUIDE.txt" || fail "the guide does not name the program"
# shellcheck disable=SC1003 # a backslash, the separator the Linux guide must not use
expect_guide "$folder/USER-GUIDE.txt" "terrains/qtv7eur.lcf" '\'
expect_same_text "$folder/LICENSE" "$tests/../LICENSE"
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "1. FLTK 1.3, the window toolkit" libfltk1.3-dev
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "2. The GCC runtime libraries (libstdc++, libgcc)" \
    libstdc++-12-dev libgcc-12-dev
expect_full_licences "$folder/THIRD-PARTY-NOTICES.txt" LGPL-2 GPL-3

# The guide's check of a download, as a user types it, against a
# SHA256SUMS as make package writes it, which lists files the user did not
# download too: it passes the archive as it is, and fails it with one byte
# changed.
check=$(sed -n 's/^  \(sha256sum .*\)$/\1/p' "$folder/USER-GUIDE.txt")
[[ -n "$check" ]] || fail "the guide gives no sha256sum line to check the download"
download="$work/download"
mkdir "$download"
name=$(basename "$archive")
cp "$archive" "$download/"
(cd "$download" && sha256sum "$name" >SHA256SUMS && echo "$(sha256sum <"$sbom" | cut -d' ' -f1)  not-downloaded.spdx.json" >>SHA256SUMS)
(cd "$download" && bash -c "$check") >"$work/checked" 2>&1 || fail "the guide's $check fails on the archive: $(<"$work/checked")"
grep -qxF "$name: OK" "$work/checked" || fail "the guide's $check does not say $name: OK: $(<"$work/checked")"
grep -qF "\"$name: OK\"" "$folder/USER-GUIDE.txt" || fail "the guide does not say what $check prints for $name"
byte=$(od -An -tu1 -j100 -N1 "$download/$name")
printf "%b" "\\x$(printf %02x $(((byte + 1) % 256)))" | dd of="$download/$name" bs=1 seek=100 conv=notrunc status=none
if (cd "$download" && bash -c "$check") >"$work/checked" 2>&1; then
    fail "the guide's $check passes an archive with a byte changed"
fi

# The manual page renders without a warning, and has an entry for each
# option, word and exit status, as --help lists them; help2man makes the
# same page of the program wherever it stands, with a terrain file beside it
# or none.
manual="$folder/vantrel.1"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" >"$work/rendered" 2>"$work/warnings" ||
    fail "man cannot render the manual page: $(<"$work/warnings")"
[[ ! -s "$work/warnings" ]] || fail "man warns of the manual page: $(<"$work/warnings")"
if ! grep -q "^NAME" "$work/rendered" || ! grep -qF -- "--install" "$work/rendered"; then
    fail "the manual page renders as: $(<"$work/rendered")"
fi
# The term of each entry (.TP), with roff's escapes undone.
entries=$(awk 'previous == ".TP" { print } { previous = $0 }' "$manual" |
    sed -e 's/\\f[BIR]//g' -e 's/\\-/-/g')
for term in --status --install --restore --help --version \
    default new mixed no-file unreadable not-recognised cannot-write failed 0 1 2 3 4 5 6 7; do
    grep -qxF -- "$term" <<<"$entries" || fail "the manual page has no entry for $term: $entries"
done
command -v help2man >/dev/null || fail "the manual page is checked with help2man: install it"
for place in beside-a-file without-one; do
    mkdir -p "$work/$place/terrains"
    cp "$program" "$work/$place/vantrel"
done
"$make_terrain" "$work/beside-a-file/terrains/qtv7eur.lcf" new
for place in beside-a-file without-one; do
    (cd "$work/$place" && SOURCE_DATE_EPOCH=0 help2man --no-info ./vantrel >"$work/$place.1") ||
        fail "help2man cannot make a page of the program $place"
done
cmp -s "$work/beside-a-file.1" "$work/without-one.1" ||
    fail "help2man makes another page of the program beside a file: $(diff "$work/without-one.1" "$work/beside-a-file.1")"

# What the loader and the kernel make of the program.
expect_facts vantrel "$(readelf --wide --file-header --program-headers --dynamic "$program")" <<'FACTS'
position-independent (PIE)|yes|^ *Type: +DYN
position-independent (PIE)|yes|\(FLAGS_1\) +Flags: .*\bPIE\b
every symbol bound at start (BIND_NOW)|yes|\(FLAGS\) +.*\bBIND_NOW\b
read-only after relocation (RELRO)|yes|^ +GNU_RELRO 
a stack that is not executable|yes|^ +GNU_STACK( +0x[0-9a-f]+)+ RW +0x
no search path of its own (RPATH, RUNPATH)|no|\((RPATH|RUNPATH)\)
FACTS

libraries=$(ldd "$program") || fail "ldd cannot read the program"
if grep -E 'libfltk|libstdc\+\+|not found' <<<"$libraries"; then
    fail "the program needs libraries a plain desktop may not have"
fi
grep -q 'libX11' <<<"$libraries" || fail "the program does not use the system's X11 libraries"

# glibc 2.34 (Debian 12, Ubuntu 22.04, RHEL 9) is the oldest it may need.
versions=$(objdump -T "$program" | grep -oE 'GLIBC_[0-9][0-9.]*' | sort -u -V) ||
    fail "objdump finds no glibc symbol in the program"
too_new=$(awk -F'[_.]' '$2 > 2 || ($2 == 2 && $3 > 34)' <<<"$versions")
[[ -z "$too_new" ]] || fail "the program needs glibc symbols newer than 2.34: $(
    objdump -T "$program" | grep -F -w -f <(echo "$too_new") | awk '{ print $NF, $(NF-1) }' | tr '\n' ' ')"

needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
for library in $needed; do
    grep -qw "$library" "$folder/USER-GUIDE.txt" || fail "the guide does not name $library, which the program uses"
done

expect_sbom "$sbom" "$archive" "$program" "$version" "$packed_at" "$needed" <<'COMPONENTS'
FLTK|libfltk1.3-dev|LGPL-2.0-or-later WITH FLTK-exception
libstdc++|libstdc++-12-dev|GPL-3.0-or-later WITH GCC-exception-3.1
libgcc|libgcc-12-dev|GPL-3.0-or-later WITH GCC-exception-3.1
COMPONENTS

"$end_to_end" mouse_and_keys "$program" "$@"
