# shellcheck shell=bash
# Sourced by the Wine scripts: the project's own Wine prefix, kept under
# build/ so that it never touches the user's, how to prepare it once, and the
# lanes made from it, one for each Wine session that runs at the same time.
vantrel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
vantrel_wine_prefix=$vantrel_root/build/wine-prefix
# Inside a session, the session's own prefix (tools/wine-session.sh).
export WINEPREFIX=${VANTREL_WINE_SESSION:-$vantrel_wine_prefix}
# The programs are 32-bit; a 32-bit prefix needs no WoW64 half.
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer dialog: nothing here needs .NET or HTML. Kept for
# every run, as Wine updates the prefix, and would ask, after an upgrade.
# No debugger either: a program that faults ends at once with the exception's
# code as its exit status, instead of waiting behind a crash dialog that no
# one will close.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Creates the project's prefix unless an earlier run finished creating it
# for this version of Wine. Test programs may start in parallel, so only one
# of them creates it.
vantrel_prepare_wine_prefix() {
    local ready=$vantrel_wine_prefix/.vantrel-ready version
    version=$(wine --version)
    [[ -e $ready && $(<"$ready") == "$version" ]] && return 0
    mkdir -p "$(dirname "$vantrel_wine_prefix")"
    (
        flock 9
        [[ -e $ready && $(<"$ready") == "$version" ]] && exit 0
        echo "wine: preparing the prefix $vantrel_wine_prefix" >&2
        WINEPREFIX=$vantrel_wine_prefix wineboot -i >&2
        # The registry reaches the disk only when the server ends.
        WINEPREFIX=$vantrel_wine_prefix wineserver -w
        echo "$version" >"$ready"
    ) 9>"$vantrel_wine_prefix.lock"
}

# Takes a lane for one session: a prefix that no other session uses, as one
# prefix has one server, and the programs of a server share one desktop. The
# first free lane, or a new one; the session holds it on descriptor 9 until
# it ends. A lane is the project's prefix but for its own registry: its C:
# is the project's, which Wine only reads once it is prepared. Sets
# WINEPREFIX to the lane.
vantrel_take_wine_lane() {
    local lanes=$vantrel_root/build/wine-lanes number=0
    mkdir -p "$lanes"
    until exec 9>"$lanes/$number.lock" && flock -n 9; do
        number=$((number + 1))
    done
    local lane=$lanes/$number
    if ! cmp -s "$vantrel_wine_prefix/.vantrel-ready" "$lane/.vantrel-ready"; then
        rm -rf "$lane"
        mkdir -p "$lane/dosdevices"
        cp "$vantrel_wine_prefix"/*.reg "$vantrel_wine_prefix/.update-timestamp" "$lane/"
        ln -s ../../wine-prefix/drive_c "$lane/drive_c"
        ln -s ../drive_c "$lane/dosdevices/c:"
        ln -s / "$lane/dosdevices/z:"
        cp "$vantrel_wine_prefix/.vantrel-ready" "$lane/"
    fi
    export WINEPREFIX=$lane
}
