# shellcheck shell=bash
# Sourced by the package tests: what both release archives promise beyond
# the program, each check calling the test's fail with what it found.
#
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
