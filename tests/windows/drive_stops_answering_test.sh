#!/usr/bin/env bash
# drive_stops_answering_test.sh PROGRAM DIALOG_STATE MAKE_TERRAIN
#
# Vantrel.exe under Wine with its terrains folder on a drive that has
# stopped answering, as a FUSE server or a network drive may: bindfs of a
# folder, its server stopped before the program starts. Wine looks the
# file's name up in the program's own process, where the look waits, on a
# thread of its own: the dialog shows within about two seconds that the
# drive does not answer, offers neither switch and has the keys on Close,
# and the program ends when the dialog is closed while the look still
# waits; and each option of the command line answers that the drive does
# not answer. (Looking again on coming back to the dialog, one look at a time,
# is the time-limited look's own test, which runs under Wine too.)
#
# Everything runs in a mount and PID namespace of its own, Wine's server
# and the drive's among them, all of which end with the test; where they
# cannot be made, or there is no bindfs, the test is skipped, saying why.
set -euo pipefail

program=$1 dialog_state=$2 make_terrain=$3
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

case ${VANTREL_DRIVE_STAGE:-} in
"")
    if ! command -v bindfs >/dev/null; then
        echo "skipped: there is no bindfs to serve the drive"
        exit 77
    fi
    if ! why=$(unshare --mount --pid --fork --kill-child --mount-proc true 2>&1); then
        echo "skipped: no mount and PID namespace of its own: $why"
        exit 77
    fi
    # Removed once the namespaces, and the drive with them, are gone.
    work=$(mktemp -d)
    status=0
    unshare --mount --pid --fork --kill-child --mount-proc \
        env VANTREL_DRIVE_STAGE=mounting VANTREL_DRIVE_WORK="$work" "$0" "$@" || status=$?
    rm -rf "$work"
    exit "$status"
    ;;
mounting)
    mount --make-rprivate /
    work=$VANTREL_DRIVE_WORK
    mkdir -p "$work/host/terrains" "$work/below"
    cp "$program" "$work/host/Vantrel.exe"
    bindfs -f "$work/below" "$work/host/terrains" &
    for ((tries = 0; tries < 100; ++tries)); do
        mountpoint -q "$work/host/terrains" && break
        sleep 0.1
    done
    mountpoint -q "$work/host/terrains" || { echo "skipped: bindfs did not mount"; exit 77; }
    # The drive's server is the first child of this, the namespace's first process.
    VANTREL_DRIVE_STAGE=running VANTREL_DRIVE_SERVER=$! exec "$tools/wine-session.sh" --apart "$0" "$@"
    ;;
esac

work=$VANTREL_DRIVE_WORK
fail() {
    echo "FAIL: drive_stops_answering: $*" >&2
    exit 1
}
(cd "$work/below" && "$tools/wine-run.sh" "$make_terrain" qtv7eur.lcf default) ||
    fail "no terrain file made"
kill -STOP "$VANTREL_DRIVE_SERVER"

# How many of the program's threads wait for the drive's server to answer.
stuck_looks() {
    local process task count=0
    for process in $(pgrep -x Vantrel.exe); do
        for task in "/proc/$process/task/"*; do
            case $(cat "$task/wchan" 2>/dev/null) in
            request_wait_answer | fuse_*) count=$((count + 1)) ;;
            esac
        done
    done
    echo "$count"
}

wanted=$(printf '%s\n' "static \"Terrain file's drive does not answer\"" \
    "button \"Restore default original data for Orlestan area\" disabled" \
    "button \"Install new data for Orlestan area\" disabled" \
    "button \"Close\" enabled focused" "other windows 0")
started=$(date +%s%N)
(cd "$work" && exec wine "$work/host/Vantrel.exe" </dev/null >"$work/out" 2>"$work/errors") &
program_pid=$!
seen=
until [[ $seen == "$wanted" ]]; do
    shown=$((($(date +%s%N) - started) / 1000000))
    ((shown < 20000)) || fail "the dialog did not show that the drive does not answer; it shows: $seen"
    sleep 0.1
    seen=$("$tools/wine-run.sh" "$dialog_state" Vantrel 2>/dev/null) || true
done
echo "with the drive stopped, the dialog showed that it does not answer after $shown ms"
((shown < 4000)) || fail "the dialog took $shown ms to show"
(($(stuck_looks) == 1)) || fail "$(stuck_looks) looks wait for the drive, not one"

"$tools/wine-run.sh" "$dialog_state" Vantrel close >/dev/null || fail "the dialog could not be closed"
for ((tries = 0; tries < 200; ++tries)); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
! kill -0 "$program_pid" 2>/dev/null || fail "the program did not end while the look waited"
status=0
wait "$program_pid" || status=$?
((status == 0)) || fail "the program ended with status $status"
echo "closed with a look stuck: the program ended"

# Each option answers all the same, once the look's time is up, saying that
# the drive does not answer: the status of a file that cannot be read now,
# and no switch tried; --help tells it too.
text="Terrain file's drive does not answer"
for option in --status --install --restore --help; do
    status=0
    started=$(date +%s%N)
    (cd "$work" && exec timeout -s KILL 20 wine "$work/host/Vantrel.exe" "$option" </dev/null \
        >"$work/out" 2>"$work/errors") || status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    if [[ $option == --help ]]; then
        ((status == 0)) || fail "--help ended with $status"
        tr -d '\r' <"$work/out" | grep -qxF "  Status: $text" ||
            fail "--help does not tell that the drive does not answer: $(<"$work/out")"
    else
        ((status == 4)) || fail "$option ended with $status"
        [[ $(cut -f 1,2 "$work/out" | tr -d '\r') == "$(printf 'unreadable\t%s' "$text")" ]] ||
            fail "$option printed: $(<"$work/out")"
    fi
    echo "$option on a drive that does not answer: exit $status after $took ms"
done

kill -CONT "$VANTREL_DRIVE_SERVER"
