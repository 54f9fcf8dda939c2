# shellcheck shell=bash
# Sourced by the Wine scripts: the project's own Wine prefix, kept under
# build/ so that it never touches the user's, and how to prepare it once.
vantrel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=$vantrel_root/build/wine-prefix
# The programs are 32-bit; a 32-bit prefix needs no WoW64 half.
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer dialog: nothing here needs .NET or HTML. Kept for
# every run, as Wine updates the prefix, and would ask, after an upgrade.
# No debugger either: a program that faults ends at once with the exception's
# code as its exit status, instead of waiting behind a crash dialog that no
# one will close.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Creates the prefix unless an earlier run finished creating it. Test
# programs may start in parallel, so only one of them creates it.
vantrel_prepare_wine_prefix() {
    local ready=$WINEPREFIX/.vantrel-ready
    [[ -e $ready ]] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [[ -e $ready ]] && exit 0
        echo "wine: preparing the prefix $WINEPREFIX" >&2
        wineboot -i >&2
        # The registry reaches the disk only when the server ends.
        wineserver -w
        touch "$ready"
    ) 9>"$WINEPREFIX.lock"
}
