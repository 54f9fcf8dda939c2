#!/usr/bin/env bash
# The Windows release archive as a user gets it: unpacked into a fresh
# folder, holding Vantrel.exe, its guide, the licence and the notices of the
# GCC runtime, the mingw-w64 runtime and winpthreads it contains, every text
# with Windows line ends, packed so that every build of a commit gives the
# same bytes, with its bill of materials beside it; Vantrel.exe a GUI
# program for Windows Vista and later, hardened as the table below has it and
# needing no DLL beyond Windows' own; and the unpacked program doing a full
# switch under Wine where it is put.
#
# package_test.sh ARCHIVE SBOM VERSION OBJDUMP NM PROGRAM END_TO_END_TEST MAKE_TERRAIN PRINT_LAYOUT
#                 DIALOG_STATE HOLD_FILE
#   PROGRAM is the program as it was built, with its symbols.
# shellcheck source=tests/archive_checks.sh
source "$(dirname "$0")/../archive_checks.sh"
archive=$1 sbom=$2 version=$3 objdump=$4 nm=$5 built=$6 end_to_end=$7
shift 7

# The licence as LICENSE.txt, which a double-click opens.
unpack_archive "$archive" "$version" Vantrel.exe LICENSE.txt
program="$folder/Vantrel.exe"

for text in LICENSE.txt THIRD-PARTY-NOTICES.txt USER-GUIDE.txt; do
    ! grep -q $'[^\r]$' "$folder/$text" || fail "$text has lines without a Windows line end"
done
[[ "$(head -n 1 "$folder/USER-GUIDE.txt")" == "Vantrel $version"$'\r' ]] ||
    fail "the guide is not of version $version"
grep -q "Copy the program (Vantrel.exe)" "$folder/USER-GUIDE.txt" || fail "the guide does not name the program"
expect_guide "$folder/USER-GUIDE.txt" 'terrains\qtv7eur.lcf' /
expect_same_text "$folder/LICENSE.txt" "$tests/../LICENSE"
# The check of a download that Windows has, by the archive's own name.
tr -d '\r' <"$folder/USER-GUIDE.txt" | grep -qxF "  certutil -hashfile $(basename "$archive") SHA256" ||
    fail "the guide gives no certutil -hashfile line for $(basename "$archive")"

# The guide's notes for Wine, each run as a user types it: the check of a
# download where Wine's certutil prints nothing, which passes the archive
# beside a SHA256SUMS that lists more; and the command line whose answer is
# read from a pipe, in a host's folder, which prints the line and ends with
# the program's exit status.
guide=$(tr -d '\r' <"$folder/USER-GUIDE.txt")
check=$(sed -n 's/^  \(sha256sum .*\)$/\1/p' <<<"$guide")
[[ -n "$check" ]] || fail "the guide gives no sha256sum line for Wine"
download="$work/download"
mkdir "$download"
name=$(basename "$archive")
cp "$archive" "$download/"
(cd "$download" && sha256sum "$name" >SHA256SUMS && echo "$(sha256sum <"$sbom" | cut -d' ' -f1)  other.spdx.json" >>SHA256SUMS)
(cd "$download" && bash -c "$check") >"$work/checked" 2>&1 || fail "the guide's $check fails: $(<"$work/checked")"
grep -qxF "$name: OK" "$work/checked" || fail "the guide's $check does not say $name: OK: $(<"$work/checked")"
run_line=$(sed -n 's/^  \(wine cmd \/c .*\)$/\1/p' <<<"$guide")
[[ "$run_line" == "wine cmd /c Vantrel.exe --install" ]] ||
    fail "the guide gives no wine cmd /c line that switches: $run_line"
wine_host="$work/wine-host"
mkdir -p "$wine_host/terrains"
cp "$program" "$wine_host/"
"$tests/../tools/wine-run.sh" "$1" "$(winepath -w "$wine_host/terrains/qtv7eur.lcf")" >/dev/null
status=0
(cd "$wine_host" && WINEDEBUG=-all bash -c "$run_line" | cat >"$work/piped") || status=$?
[[ "$(tr -d '\r' <"$work/piped")" == "$(printf 'new\tCurrently Installed - NEW Orlestan\t%s' "$(winepath -w "$wine_host/terrains/qtv7eur.lcf")")" ]] ||
    fail "the guide's $run_line, piped, printed: $(cat -A "$work/piped")"
for command in "$run_line" "wine cmd /c Vantrel.exe --restore" "wine cmd /c Vantrel.exe --bogus"; do
    status=0
    (cd "$wine_host" && WINEDEBUG=-all bash -c "$command" >/dev/null 2>&1) || status=$?
    expected=0
    [[ $command != *--bogus ]] || expected=2
    ((status == expected)) || fail "$command ended with $status, not $expected"
done

# The stack protector's runtime, libssp, is in the program when its code
# checks stacks.
gcc_parts="libstdc++, libgcc"
ssp_component=""
if "$nm" "$built" | grep -w '___stack_chk_fail' >/dev/null; then
    gcc_parts+=", libssp"
    ssp_component="libssp|gcc-mingw-w64-i686-posix|GPL-3.0-or-later WITH GCC-exception-3.1"
fi
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "1. The GCC runtime libraries ($gcc_parts)" \
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
expect_notices "$folder/THIRD-PARTY-NOTICES.txt" "2. The mingw-w64 runtime and winpthreads" mingw-w64-i686-dev
expect_full_licences "$folder/THIRD-PARTY-NOTICES.txt" GPL-3
! grep -q FLTK "$folder/THIRD-PARTY-NOTICES.txt" || fail "the notices name FLTK, which Vantrel.exe does not contain"

# What Windows makes of the program: its header's flags and versions.
headers=$("$objdump" -p "$program") || fail "$objdump cannot read the program"
expect_facts Vantrel.exe "$headers" <<'FACTS'
a GUI program, which opens no console|yes|^Subsystem[[:space:]]+00000002
loaded at any address (DYNAMIC_BASE)|yes|^[[:space:]]+DYNAMIC_BASE$
data not executable (NX_COMPAT)|yes|^[[:space:]]+NX_COMPAT$
aware of terminal services (TERMINAL_SERVICE_AWARE)|yes|^[[:space:]]+TERMINAL_SERVICE_AWARE$
no SEH handlers (NO_SEH)|yes|^[[:space:]]+NO_SEH$
for Windows 6.0 (Vista) and later|yes|^MajorOSystemVersion[[:space:]]+6$
for Windows 6.0 (Vista) and later|yes|^MinorOSystemVersion[[:space:]]+0$
its subsystem's version 6.0|yes|^MajorSubsystemVersion[[:space:]]+6$
its subsystem's version 6.0|yes|^MinorSubsystemVersion[[:space:]]+0$
FACTS

# DLLs every Windows has; anything else, such as the compiler's runtime,
# would have to be shipped beside the program.
windows_own=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll version.dll "
needed=$(sed -nE 's/^[[:space:]]*DLL Name: (.+)$/\1/p' <<<"$headers" | tr -d '\r')
for dll in $needed; do
    [[ "$windows_own" == *" ${dll,,} "* ]] || fail "the program needs $dll, which is not one of Windows' own DLLs"
done
for dll in kernel32.dll user32.dll; do
    grep -qix "$dll" <<<"$needed" || fail "no $dll among the imports ($needed): objdump's output was not understood"
done

expect_sbom "$sbom" "$archive" "$program" "$version" "$packed_at" "$needed" <<COMPONENTS
libstdc++|g++-mingw-w64-i686-posix|GPL-3.0-or-later WITH GCC-exception-3.1
libgcc|gcc-mingw-w64-i686-posix|GPL-3.0-or-later WITH GCC-exception-3.1
${ssp_component}
mingw-w64-runtime|mingw-w64-i686-dev|ZPL-2.1
winpthreads|mingw-w64-i686-dev|MIT
COMPONENTS

"$end_to_end" mouse_and_keys "$program" "$@"
