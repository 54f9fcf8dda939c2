#!/usr/bin/env bash
# What cmake --install BUILD --prefix HOST lays out in a host's folder: the
# program beside the host's terrains folder, where it looks for the terrain
# file, and its texts in a folder of their own, so that none takes the name
# of a file of the host's; nothing else, and the host's files untouched.
# Without --prefix it installs nothing, as no default folder is a host's.
#
# install_test.sh BUILD PROGRAM TEXTS_FOLDER TEXT...
set -euo pipefail

build=$1 program=$2 texts=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# DESTDIR keeps what a faulty rule would copy inside this test's folder.
if DESTDIR="$work/staged" cmake --install "$build" >"$work/refused" 2>&1; then
    fail "cmake --install without --prefix installed: $(<"$work/refused")"
fi
tr -s ' \n' ' ' <"$work/refused" | grep -qF -- "cmake --install BUILD --prefix HOSTFOLDER" ||
    fail "cmake --install without --prefix does not say to give it: $(<"$work/refused")"
[[ ! -e "$work/staged" ]] || fail "cmake --install without --prefix copied: $(find "$work/staged")"

host="$work/Host"
mkdir -p "$host/terrains"
printf 'terrain' >"$host/terrains/qtv7eur.lcf"
printf 'the host' >"$host/LICENSE"
cmake --install "$build" --prefix "$host" >"$work/installed" || fail "cmake --install failed: $(<"$work/installed")"

expected=$(printf '%s\n' LICENSE "$program" terrains/qtv7eur.lcf "${@/#/$texts/}" | LC_ALL=C sort)
found=$(cd "$host" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[[ "$found" == "$expected" ]] || fail "the host's folder holds: $(tr '\n' ' ' <<<"$found"), not: $(tr '\n' ' ' <<<"$expected")"
[[ -x "$host/$program" ]] || fail "$program is not executable"
[[ "$(<"$host/terrains/qtv7eur.lcf")" == terrain && "$(<"$host/LICENSE")" == "the host" ]] ||
    fail "the installation changed the host's own files"
cmp -s "$host/$program" "$build/$program" || fail "$program is not the program the build made"
for text in "$@"; do
    [[ -s "$host/$texts/$text" ]] || fail "$texts/$text is empty"
done
