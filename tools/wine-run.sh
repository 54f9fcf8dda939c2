#!/usr/bin/env bash
# wine-run.sh [--copy] PROGRAM [ARGUMENT...]: runs a Windows program under Wine
# in the project's prefix, or its session's, and exits with the program's exit
# status, so that a failing test fails. With --copy, the program runs from a
# copy in a fresh folder of its own, for a program that keeps its files
# beside itself (the dialog's tests) and runs beside other runs of it.
set -euo pipefail
# shellcheck source=tools/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
vantrel_prepare_wine_prefix

# Wine starts its background services from the first program it runs, and
# they inherit that program's output: were it the caller's pipe, the caller
# would wait for its end as long as the services run. So the program writes to
# files, and they are passed on once it is done.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ $1 == --copy ]]; then
    shift
    mkdir "$work/program"
    cp "$1" "$work/program/"
    program=$work/program/$(basename "$1")
    shift
    set -- "$program" "$@"
fi
status=0
wine "$@" <"/dev/null" >"$work/output" 2>"$work/errors" || status=$?
# Windows programs end lines with CR LF; without the CRs their output parses
# like that of the native programs.
sed 's/\r$//' "$work/errors" >&2
sed 's/\r$//' "$work/output"
exit "$status"
