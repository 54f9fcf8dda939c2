# shellcheck shell=bash
# Sourced by the package tests, as their opening: a fresh folder for the
# test (work, removed when it ends), fail, and the checks of what both
# release archives promise beyond the program, each calling fail with what
# it found. tests is the tests/ folder.
set -euo pipefail

# shellcheck disable=SC2034 # the package tests' own
tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# unpack_archive ARCHIVE VERSION PROGRAM LICENCE [FILE...]: unpacks ARCHIVE
# into the work folder as a user would and checks that it holds one folder,
# vantrel-VERSION, with PROGRAM, the guide, the licence by the name LICENCE,
# the notices and the FILEs and nothing else, packed so that every build of
# a commit gives the same bytes.
# Sets folder to the unpacked folder and packed_at to the entries' time, in
# UTC (2024-01-31T12:00:00Z).
unpack_archive() {
    local archive=$1 version=$2 program=$3 licence=$4 listing
    shift 4
    case $archive in
    *.tar.gz)
        tar -xzf "$archive" -C "$work"
        listing=$(TZ=UTC0 tar -tvzf "$archive" --numeric-owner --full-time |
            awk '{ print $1, $2, $4 "T" $5 "Z", $6 }')
        ;;
    *.zip)
        (cd "$work" && cmake -E tar xf "$archive")
        # An entry's line in zipinfo starts with its mode; its fifth column
        # ends in "-" but for an entry with extra fields (owners, further
        # times). Its times are as they were packed, in UTC (pack.sh).
        listing=$(zipinfo -T "$archive" |
            awk '$1 ~ /^[-d][-rwx]+$/ {
                t = $7
                time = substr(t, 1, 4) "-" substr(t, 5, 2) "-" substr(t, 7, 2) "T" \
                       substr(t, 10, 2) ":" substr(t, 12, 2) ":" substr(t, 14, 2) "Z"
                print $1, ($5 ~ /-$/ ? "-" : "extra:" $5), time, $8
            }')
        ;;
    *) fail "no format for $archive" ;;
    esac
    folder="$work/vantrel-$version"
    [[ "$(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | LC_ALL=C sort | tr '\n' ' ')" == "$(printf '%s\n' "$licence" THIRD-PARTY-NOTICES.txt USER-GUIDE.txt "$program" "$@" | LC_ALL=C sort | tr '\n' ' ')" ]] ||
        fail "the archive holds $(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')"
    expect_reproducible_entries "$listing"
    packed_at=$(awk 'NR == 1 { print $3 }' <<<"$listing")
}

# expect_reproducible_entries LISTING: LISTING has a line "MODE OWNER TIME
# NAME" for each entry in archive order; the names are in byte order, every
# owner is root (0/0, or "-" where the format keeps none) and every time is
# the same.
expect_reproducible_entries() {
    local listing=$1
    awk '{ print $NF }' <<<"$listing" | LC_ALL=C sort --check=quiet ||
        fail "the archive's names are not in byte order: $(awk '{ print $NF }' <<<"$listing" | tr '\n' ' ')"
    local owners times
    owners=$(awk '{ print $2 }' <<<"$listing" | sort -u | tr '\n' ' ')
    [[ "$owners" == "0/0 " || "$owners" == "- " ]] || fail "the archive's entries are owned by $owners"
    times=$(awk '{ print $3 }' <<<"$listing" | sort -u | wc -l)
    [[ $times -eq 1 ]] || fail "the archive's entries have $times different times: $listing"
}

# expect_same_text FILE EXPECTED: FILE holds EXPECTED's text, its line ends
# aside.
expect_same_text() {
    cmp -s <(tr -d '\r' <"$1") <(tr -d '\r' <"$2") || fail "$(basename "$1") differs from $2"
}

# expect_notices NOTICES TITLE PACKAGE...: NOTICES has a section TITLE that
# holds, as Debian ships it, the licence text of each PACKAGE.
expect_notices() {
    local notices title=$2
    notices=$(tr -d '\r' <"$1")
    shift 2
    grep -qxF "$title" <<<"$notices" || fail "THIRD-PARTY-NOTICES.txt has no section $title"
    local package
    for package in "$@"; do
        [[ "$notices" == *"$(</usr/share/doc/"$package"/copyright)"* ]] ||
            fail "THIRD-PARTY-NOTICES.txt lacks the licence text of $package ($title)"
    done
}

# expect_full_licences NOTICES LICENCE...: NOTICES holds the full text of
# each GNU LICENCE that Debian's texts refer to in /usr/share/common-licenses
# and, where the GCC runtime is in, its Runtime Library Exception, so that a
# user without that folder has them all.
expect_full_licences() {
    local notices
    notices=$(tr -d '\r' <"$1")
    shift
    local licence
    for licence in "$@"; do
        [[ "$notices" == *"$(</usr/share/common-licenses/"$licence")"* ]] ||
            fail "THIRD-PARTY-NOTICES.txt lacks the full text of the $licence"
    done
    if ! grep -qx "GCC RUNTIME LIBRARY EXCEPTION" <<<"$notices" ||
        ! grep -qx "Version 3.1, 31 March 2009" <<<"$notices"; then
        fail "THIRD-PARTY-NOTICES.txt lacks the GCC Runtime Library Exception"
    fi
}

# expect_guide GUIDE TERRAIN_PATH OTHER_SEPARATOR: the guide writes the
# terrain file's path in the platform's way and never with the other
# separator, and has closing the host application among its steps, before
# Vantrel is started.
expect_guide() {
    local guide path=$2 other=$3
    guide=$(tr -d '\r' <"$1")
    grep -qF "$path" <<<"$guide" || fail "the guide never writes $path"
    ! grep -qF "terrains$other" <<<"$guide" || fail "the guide writes a path with $other"
    local close start
    close=$(grep -nE '^[0-9]+\. Close the host application' <<<"$guide" | cut -d: -f1)
    start=$(grep -nE '^[0-9]+\. Start Vantrel' <<<"$guide" | cut -d: -f1)
    [[ -n "$close" && -n "$start" && $close -lt $start ]] ||
        fail "closing the host application is no step before starting Vantrel"
}

# expect_facts NAME HEADERS: each line of standard input, "FACT|yes|REGEX"
# or "FACT|no|REGEX", says whether HEADERS (what a tool shows of the program
# NAME) has a line matching REGEX; one table per system.
expect_facts() {
    local name=$1 headers=$2 fact expected pattern found
    while IFS='|' read -r fact expected pattern; do
        found=no
        grep -qE -- "$pattern" <<<"$headers" && found=yes
        [[ $found == "$expected" ]] || fail "$name: not so: $fact (/$pattern/ found: $found)"
    done
}

# expect_sbom SBOM ARCHIVE PROGRAM VERSION PACKED_AT NEEDED: the bill of
# materials is an SPDX 2.3 document of ARCHIVE, made at PACKED_AT (the time
# of the archive's entries), that lists
# ARCHIVE and PROGRAM, as they are, under the MIT licence; the libraries of
# the system NEEDED (one a line) as what the program links dynamically, in
# that order; and, as what it links statically, the components that
# standard input lists, one "NAME|DEBIAN PACKAGE|LICENCE" a line (an empty
# line is none), in order, each with the version of the Debian package
# installed here.
expect_sbom() {
    local sbom=$1 archive=$2 program=$3 version=$4 packed_at=$5 needed=$6
    command -v jq >/dev/null || fail "the bill of materials is checked with jq: install it"
    jq -e . "$sbom" >/dev/null || fail "$(basename "$sbom") is no JSON"
    field() { jq -r "$1" "$sbom"; }
    [[ "$(field '.spdxVersion + " " + .dataLicense + " " + .SPDXID')" == "SPDX-2.3 CC0-1.0 SPDXRef-DOCUMENT" ]] ||
        fail "$(basename "$sbom") is no SPDX 2.3 document"
    [[ "$(field '.documentNamespace')" == https://* && "$(field '.creationInfo.creators | length')" -gt 0 ]] ||
        fail "the bill of materials has no namespace or no creator"
    # A zip keeps times in steps of two seconds, rounded up.
    local late
    late=$(($(date -u -d "$packed_at" +%s) - $(date -u -d "$(field '.creationInfo.created')" +%s)))
    [[ $late -eq 0 || ($late -eq 1 && "$archive" == *.zip) ]] ||
        fail "the bill of materials is made at $(field '.creationInfo.created'), its archive at $packed_at"

    # The package an SPDX identifier names, and those a relationship of the
    # program leads to.
    local archive_id program_id
    archive_id=$(field '.relationships[] | select(.spdxElementId == "SPDXRef-DOCUMENT" and .relationshipType == "DESCRIBES") | .relatedSpdxElement')
    [[ "$(jq -r --arg id "$archive_id" '.packages[] | select(.SPDXID == $id) | .name + " " + .checksums[0].checksumValue' "$sbom")" == "$(basename "$archive") $(sha256sum <"$archive" | cut -d' ' -f1)" ]] ||
        fail "the bill of materials does not describe $(basename "$archive") as it is"
    program_id=$(jq -r --arg id "$archive_id" '.relationships[] | select(.spdxElementId == $id and .relationshipType == "CONTAINS") | .relatedSpdxElement' "$sbom")
    [[ "$(jq -r --arg id "$program_id" '.packages[] | select(.SPDXID == $id) | [.name, .versionInfo, .licenseConcluded, .licenseDeclared, .checksums[0].checksumValue] | join(" ")' "$sbom")" == "$(basename "$program") $version MIT MIT $(sha256sum <"$program" | cut -d' ' -f1)" ]] ||
        fail "the bill of materials does not list $(basename "$program") $version, MIT, as it is packed"
    linked() {
        jq -r --arg id "$program_id" --arg how "$1" '
            . as $document | .relationships[]
            | select(.spdxElementId == $id and .relationshipType == $how) | .relatedSpdxElement as $to
            | $document.packages[] | select(.SPDXID == $to) | '"$2" "$sbom"
    }
    local components index=0 name package licence debian_version
    mapfile -t components < <(linked STATIC_LINK '[.name, .versionInfo, .licenseDeclared, .sourceInfo] | join("|")')
    while IFS='|' read -r name package licence; do
        [[ -n "$name" ]] || continue
        debian_version=$(dpkg-query --show --showformat='${Version}' "$package" </dev/null)
        [[ "${components[index]:-}" == "$name|$debian_version|$licence|"*" of the Debian package $package $debian_version "* ]] ||
            fail "the bill of materials lists as linked statically \"${components[index]:-nothing}\", not $name $licence from $package $debian_version"
        index=$((index + 1))
    done
    [[ ${#components[@]} -eq $index ]] ||
        fail "the bill of materials lists as linked statically more: ${components[*]:index}"
    [[ "$(linked DYNAMIC_LINK .name)" == "$needed" ]] ||
        fail "the bill of materials lists as libraries of the system: $(linked DYNAMIC_LINK .name | tr '\n' ' '), not: $(tr '\n' ' ' <<<"$needed")"
}
