#!/usr/bin/env bash
# What cmake --install lays out, in its two layouts. In a host's folder
# (--prefix HOST): the program beside the host's terrains folder, where it
# looks for the terrain file, and its texts in a folder of their own, so
# that none takes the name of a file of the host's; nothing else, and the
# host's files untouched. Into a folder that holds no terrains folder, as
# without --prefix or with --prefix /usr, it installs nothing. For a
# distribution's package (--component distribution): the program in a
# folder of its own off the prefix's top and off the PATH, the texts in the
# documentation folder, the manual page in the manual's, and nothing else.
# Where a file of it is not built, as after make run, which builds the
# program alone, either installs nothing at all.
#
# install_test.sh BUILD PROGRAM TEXTS_FOLDER PROGRAM_DIR DOC_DIR MANUAL TEXT...
#   PROGRAM_DIR and DOC_DIR are the distribution's folders, below the prefix,
#   and MANUAL its manual page, or none.
set -euo pipefail

build=$1 program=$2 texts=$3 program_dir=$4 doc_dir=$5 manual=$6
shift 6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# DESTDIR keeps what a faulty rule would copy inside this test's folder.
for prefix in "" /usr; do
    staged="$work/staged${prefix:-default}"
    if DESTDIR="$staged" cmake --install "$build" ${prefix:+--prefix "$prefix"} >"$work/refused" 2>&1; then
        fail "cmake --install ${prefix:+--prefix $prefix} installed: $(<"$work/refused")"
    fi
    tr -s ' \n' ' ' <"$work/refused" | grep -qF -- "cmake --install BUILD --prefix HOSTFOLDER" ||
        fail "cmake --install ${prefix:+--prefix $prefix} does not say to give the host's folder: $(<"$work/refused")"
    [[ ! -e "$staged" ]] || fail "cmake --install ${prefix:+--prefix $prefix} copied: $(find "$staged")"
done

host="$work/Host"
mkdir -p "$host/terrains"
printf 'terrain' >"$host/terrains/qtv7eur.lcf"
printf 'the host' >"$host/LICENSE"

# A text that is not built yet, the last the host's installation copies:
# neither layout copies anything, and both say to build first. The text is
# put back however the test ends.
unbuilt="$build/packaging/$(basename "${!#}")"
[[ -f "$unbuilt" ]] || fail "the build has no $unbuilt"
mv "$unbuilt" "$work/aside"
trap 'mv "$work/aside" "$unbuilt"; rm -rf "$work"' EXIT
expect_built_first() {
    tr -s ' \n' ' ' <"$work/refused" | grep -qF -- "Build the whole tree first" ||
        fail "cmake --install $* does not say to build first: $(<"$work/refused")"
}
if cmake --install "$build" --prefix "$host" >"$work/refused" 2>&1; then
    fail "cmake --install --prefix HOST installed without $(basename "$unbuilt")"
fi
expect_built_first --prefix HOST
[[ "$(cd "$host" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" == "./LICENSE ./terrains ./terrains/qtv7eur.lcf " ]] ||
    fail "cmake --install --prefix HOST copied: $(find "$host")"
if DESTDIR="$work/unbuilt" cmake --install "$build" --component distribution --prefix /usr \
    >"$work/refused" 2>&1; then
    fail "cmake --install --component distribution installed without $(basename "$unbuilt")"
fi
expect_built_first --component distribution
[[ ! -e "$work/unbuilt" ]] || fail "cmake --install --component distribution copied: $(find "$work/unbuilt")"
mv "$work/aside" "$unbuilt"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$host" >"$work/installed" || fail "cmake --install failed: $(<"$work/installed")"

# expect_files FOLDER FILE...: FOLDER holds the FILEs and no other.
expect_files() {
    local folder=$1 expected found
    shift
    expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
    found=$(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort)
    [[ "$found" == "$expected" ]] || fail "$folder holds: $(tr '\n' ' ' <<<"$found"), not: $(tr '\n' ' ' <<<"$expected")"
}
expect_files "$host" LICENSE "$program" terrains/qtv7eur.lcf "${@/#/$texts/}"
[[ -x "$host/$program" ]] || fail "$program is not executable"
[[ "$(<"$host/terrains/qtv7eur.lcf")" == terrain && "$(<"$host/LICENSE")" == "the host" ]] ||
    fail "the installation changed the host's own files"
cmp -s "$host/$program" "$build/$program" || fail "$program is not the program the build made"
for text in "$@"; do
    [[ -s "$host/$texts/$text" ]] || fail "$texts/$text is empty"
done

# A distribution's package: staged, as its build stages it.
[[ "$program_dir" == */* && "$program_dir" != bin* ]] ||
    fail "a distribution's program goes in $program_dir, not in a folder of its own off the PATH"
package="$work/package"
DESTDIR="$package" cmake --install "$build" --component distribution --prefix /usr >"$work/installed" ||
    fail "cmake --install --component distribution failed: $(<"$work/installed")"
manual_page=()
[[ $manual == none ]] || manual_page=("usr/$manual")
expect_files "$package" "usr/$program_dir/$program" "${@/#/usr/$doc_dir/}" "${manual_page[@]}"
cmp -s "$package/usr/$program_dir/$program" "$build/$program" || fail "the package's $program is not the program the build made"
