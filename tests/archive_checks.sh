# shellcheck shell=bash
# Sourced by the package tests: what both release archives promise beyond
# the program, each check calling the test's fail with what it found.
#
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
