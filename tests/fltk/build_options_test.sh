#!/usr/bin/env bash
# The program configured and built where dpkg knows none of the files
# linked into it, once with FLTK and the C++ runtime as shared libraries and
# once statically: both build; the shared program uses the system's FLTK and
# libstdc++; only the release archive (make package) is refused, saying why;
# and an installation has no notices. Only the program is built, without the
# tests, and unoptimized (no build type): what these options change is how
# it is linked.
#
# build_options_test.sh SOURCE
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A dpkg-query that knows no file and no package.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"

build="$work/build"
configure() {
    cmake --log-level=WARNING -S "$source" -B "$build" -DCMAKE_BUILD_TYPE= \
        -DVANTREL_TESTS=OFF -DVANTREL_DPKG_QUERY="$work/bin/dpkg-query" "$@" >"$work/log" 2>&1 ||
        fail "configuring with $*: $(<"$work/log")"
    cmake --build "$build" -j 3 --target vantrel >"$work/log" 2>&1 ||
        fail "building with $*: $(tail -n 30 "$work/log")"
}
# expect_no_archive WHY: the release archive is refused, and says WHY.
expect_no_archive() {
    if cmake --build "$build" --target release_archive >"$work/log" 2>&1; then
        fail "the release archive was made"
    fi
    grep -qF "$1" "$work/log" || fail "the refused release archive does not say \"$1\": $(<"$work/log")"
}

configure -DVANTREL_SHARED_LIBRARIES=ON
libraries=$(ldd "$build/vantrel")
grep -q 'libfltk\.so' <<<"$libraries" || fail "the shared program does not use the system's FLTK: $libraries"
grep -q 'libstdc++\.so' <<<"$libraries" || fail "the shared program does not use the system's libstdc++: $libraries"
expect_no_archive "the program is linked to shared libraries"

configure -DVANTREL_SHARED_LIBRARIES=OFF
! ldd "$build/vantrel" | grep -E 'libfltk|libstdc\+\+' || fail "the static program uses shared FLTK or libstdc++"
expect_no_archive "no Debian package holds"
expect_no_archive "make package needs dpkg"
mkdir -p "$work/host/terrains"
cmake --install "$build" --prefix "$work/host" >/dev/null || fail "cmake --install failed"
[[ -x "$work/host/vantrel" && -f "$work/host/vantrel-texts/USER-GUIDE.txt" ]] ||
    fail "the installation lacks the program or its guide"
[[ ! -e "$work/host/vantrel-texts/THIRD-PARTY-NOTICES.txt" ]] || fail "the installation has notices dpkg cannot have made"
