#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGUMENT...]: runs a Windows program under Wine in the
# project's prefix and exits with the program's exit status, so that a failing
# test fails.
set -euo pipefail
# shellcheck source=tools/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
vantrel_prepare_wine_prefix

# Wine starts its background services from the first program it runs, and
# they inherit that program's output: were it the caller's pipe, the caller
# would wait for its end as long as the services run. So the program writes to
# files, and they are passed on once it is done.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
run() {
    status=0
    wine "$@" <"/dev/null" >"$output" 2>"$errors" || status=$?
}
run "$@"
# Wine 8 now and then dies of a segmentation fault itself when it ends a
# thread that is still running, as it does to every such thread when a
# process exits: GoogleTest leaves one waiting for the main thread's end as
# soon as a test keeps per-thread state. The program has finished by then;
# its own faults end it with an exception code, never a signal. Such a run
# is made once more.
readonly wine_crashed=139
if ((status == wine_crashed)); then
    echo "wine-run.sh: Wine crashed ending $1; running it again" >&2
    run "$@"
fi
# Windows programs end lines with CR LF; without the CRs their output parses
# like that of the native programs.
sed 's/\r$//' "$errors" >&2
sed 's/\r$//' "$output"
exit "$status"
