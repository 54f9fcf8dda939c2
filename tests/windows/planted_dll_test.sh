#!/usr/bin/env bash
# planted_dll_test.sh PROGRAM DIALOG_STATE LOAD_BY_NAME PLANTED_DLL...
#
# DLLs planted beside Vantrel.exe under the names of Windows' own, with
# Wine told to take a DLL found on the search path before its built-in
# copy, as Windows has none: none of them runs, from the program's first
# instruction to its end, and no DLL at all is loaded from its folder.
# LOAD_BY_NAME first shows that the planted DLLs would run, were they
# searched for. Runs in a Wine session (tools/wine-session.sh), as the
# program opens its dialog.
set -euo pipefail

program=$1 dialog_state=$2 load_by_name=$3
shift 3
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# shellcheck source=tools/wine-env.sh
source "$tools/wine-env.sh"
vantrel_prepare_wine_prefix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "planted_dll_test: $*" >&2
    exit 1
}

host=$work/host
mkdir -p "$host/terrains" "$work/elsewhere"
cp "$program" "$host/Vantrel.exe"
cp "$load_by_name" "$host/load_by_name.exe"
names=()
for dll in "$@"; do
    cp "$dll" "$host/"
    names+=("$(basename "$dll" .dll)")
done
planted=$(IFS=,; echo "${names[*]}")
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$planted=n,b"

for name in "${names[@]}"; do
    wine "$host/load_by_name.exe" "$name.dll" </dev/null >/dev/null 2>&1 ||
        fail "the planted $name.dll is not found by its name even by a program that searches for it"
    [[ -e $host/$name.dll.ran ]] || fail "the planted $name.dll left no mark when loaded"
    rm "$host/$name.dll.ran"
done

(cd "$work/elsewhere" && WINEDEBUG=+loaddll exec wine "$host/Vantrel.exe" </dev/null \
    >/dev/null 2>"$work/loaded") &
program_pid=$!
# The dialog is closed as soon as it is up, by what its close box sends.
deadline=$((SECONDS + 60))
until "$tools/wine-run.sh" "$dialog_state" Vantrel close >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { kill "$program_pid"; fail "the dialog did not come up"; }
done
wait "$program_pid" || fail "the program failed"

sed 's/\r$//' "$work/loaded" | grep 'loaddll:.*Loaded' | sed 's/^.*Loaded //'
ran=$(find "$host" -maxdepth 1 -name '*.ran' -printf '%f ')
[[ -z $ran ]] || fail "planted DLLs ran: $ran"
host_windows=$(winepath -w "$host" | sed 's/\\/\\\\/g')
if sed 's/\r$//' "$work/loaded" | grep -F "Loaded L\"$host_windows\\\\" | grep -v 'Vantrel.exe'; then
    fail "DLLs were loaded from the program's folder"
fi
grep -q 'loaddll:.*Loaded.*user32.dll' "$work/loaded" || fail "Wine listed no DLL it loaded"
