#!/usr/bin/env bash
# drive_stops_answering_test.sh SCENARIO PROGRAM DIALOG_STATE MAKE_TERRAIN PRINT_LAYOUT
#
# Vantrel.exe under Wine with its terrains folder on a drive that stops
# answering, as a FUSE server or a network drive may: bindfs of a folder,
# its server stopped. Wine reaches the file from the program's own process,
# where the look or the switch waits, on a thread of its own. SCENARIO is
# one of two:
#
# drive_stops_answering: the server is stopped before the program starts.
# The dialog shows within about two seconds that the drive does not answer,
# offers neither switch and has the keys on Close, and the program ends
# when the dialog is closed while the look still waits; then each option of
# the command line answers that the drive does not answer. (Looking again
# on coming back to the dialog, one look at a time, is the time-limited
# look's own test, which runs under Wine too.)
#
# drive_stops_answering_in_a_switch: the server is stopped after the look,
# before the click on Install (at its place in the layout that
# PRINT_LAYOUT prints). Within a few seconds the dialog says that the
# switch waits for the drive, with neither switch button enabled and the
# keys on Close; closing it takes it off the screen at once, and the
# program waits on. Once the drive answers, the program ends by itself, and
# the file holds the new data, or reads as an interrupted switch that one
# more click completes.
#
# Everything runs in a mount and PID namespace of its own, Wine's server
# and the drive's among them, all of which end with the test; where they
# cannot be made, or there is no bindfs, the test is skipped, saying why.
set -euo pipefail

scenario=$1 program=$2 dialog_state=$3 make_terrain=$4 print_layout=$5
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
    # The kernel's count of what each FUSE drive has been asked, where the
    # system has not mounted it already.
    mountpoint -q /sys/fs/fuse/connections || mount -t fusectl fusectl /sys/fs/fuse/connections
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
    echo "FAIL: $scenario: $*" >&2
    exit 1
}
if ! (cd "$work/below" && "$tools/wine-run.sh" "$make_terrain" qtv7eur.lcf default) ||
    ! (cd "$work" && "$tools/wine-run.sh" "$make_terrain" new.lcf new); then
    fail "no terrain file made"
fi

# How many requests the drive's server has been sent and not yet answered,
# as the kernel counts them for its connection, which fusectl names by the
# drive's device number. The number is taken from the mount table: a stat
# would wait for the server.
drive_requests() {
    local major minor
    IFS=: read -r major minor < <(at="$work/host/terrains" awk '$5 == ENVIRON["at"] { print $3 }' \
        /proc/self/mountinfo)
    cat "/sys/fs/fuse/connections/$(((major << 20) | minor))/waiting"
}

# shellcheck source=tests/end_to_end/dialog_description.sh
source "$(dirname "$0")/../end_to_end/dialog_description.sh"

start_program() {
    (cd "$work" && exec wine "$work/host/Vantrel.exe" </dev/null >"$work/out" 2>"$work/errors") &
    program_pid=$!
    started=$(date +%s%N)
}

# wait_until_shown WANTED WHAT: waits until the dialog is as WANTED says,
# setting shown to the milliseconds since the program started.
wait_until_shown() {
    local seen=
    until [[ $seen == "$1" ]]; do
        shown=$((($(date +%s%N) - started) / 1000000))
        ((shown < 20000)) || fail "the dialog did not show $2; it shows: $seen"
        sleep 0.1
        seen=$("$tools/wine-run.sh" "$dialog_state" Vantrel 2>/dev/null) || true
    done
}

# The program ends within 20 s, with 0.
expect_exit() {
    for ((tries = 0; tries < 200; ++tries)); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    ! kill -0 "$program_pid" 2>/dev/null || fail "the program did not end $1"
    status=0
    wait "$program_pid" || status=$?
    ((status == 0)) || fail "the program ended with status $status"
}

# A left click at the middle of a control of the dialog, by its name in the
# layout (print_dialog_layout: "NAME LEFT TOP WIDTH HEIGHT", the form's first).
click() {
    local name left top width height form_width="" form_height="" x y window dialog=""
    while read -r name left top width height; do
        [[ -n $form_width ]] || form_width=$width form_height=$height
        [[ $name == "$1" ]] && x=$((left + width / 2)) y=$((top + height / 2))
    done < <("$tools/wine-run.sh" "$print_layout")
    for window in $(xdotool search --onlyvisible --name '^Vantrel$' 2>/dev/null); do
        # shellcheck disable=SC2034 # all that the eval sets
        local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
        eval "$(xdotool getwindowgeometry --shell "$window")"
        ((WIDTH == form_width && HEIGHT == form_height)) && dialog=$window
    done
    [[ -n $dialog && -n ${x:-} ]] || fail "no dialog, or no $1 in it, to click"
    xdotool mousemove --window "$dialog" "$x" "$y" click 1
}

if [[ $scenario == drive_stops_answering_in_a_switch ]]; then
    start_program
    wait_until_shown "$(described "Currently Installed - Default Orlestan" disabled enabled install)" \
        "the default data"
    kill -STOP "$VANTREL_DRIVE_SERVER"
    click Button2
    started=$(date +%s%N)
    wait_until_shown "$(described "Switching - the drive does not answer" disabled disabled close)" \
        "that the switch waits for the drive"
    echo "the dialog said that the switch waits after $shown ms"
    (($(drive_requests) > 0)) || fail "the drive holds no request of the program's"
    "$tools/wine-run.sh" "$dialog_state" Vantrel close >/dev/null || fail "the dialog could not be closed"
    for ((tries = 0; tries < 200; ++tries)); do
        "$tools/wine-run.sh" "$dialog_state" Vantrel >/dev/null 2>&1 || break
        sleep 0.1
    done
    ! "$tools/wine-run.sh" "$dialog_state" Vantrel >/dev/null 2>&1 || fail "the dialog stayed on the screen"
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its switch returned"
    kill -CONT "$VANTREL_DRIVE_SERVER"
    expect_exit "once the drive answered"
    echo "once the drive answered, the program ended by itself"
    if ! cmp -s "$work/below/qtv7eur.lcf" "$work/new.lcf"; then
        start_program
        wait_until_shown "$(described "Switch interrupted - choose a data set" enabled enabled restore)" \
            "the new data, or an interrupted switch"
        click Button2
        wait_until_shown "$(described "Currently Installed - NEW Orlestan" enabled disabled close)" \
            "the new data"
        "$tools/wine-run.sh" "$dialog_state" Vantrel close >/dev/null
        expect_exit "once closed"
        cmp -s "$work/below/qtv7eur.lcf" "$work/new.lcf" || fail "the file does not hold the new data"
        echo "the switch read as interrupted, and Install completed it"
    fi
    exit 0
fi

kill -STOP "$VANTREL_DRIVE_SERVER"
start_program
wait_until_shown "$(described "Terrain file's drive does not answer" disabled disabled close)" \
    "that the drive does not answer"
echo "with the drive stopped, the dialog showed that it does not answer after $shown ms"
((shown < 4000)) || fail "the dialog took $shown ms to show"
(($(drive_requests) > 0)) || fail "the drive holds no request of the program's"

"$tools/wine-run.sh" "$dialog_state" Vantrel close >/dev/null || fail "the dialog could not be closed"
expect_exit "while the look waited"
echo "closed with a look stuck: the program ended"

# Each option answers all the same, once the look's time is up, saying that
# the drive does not answer: the status of a file that cannot be read now,
# and no switch tried; --help, which looks at no file, answers.
text="Terrain file's drive does not answer"
for option in --status --install --restore --help; do
    status=0
    started=$(date +%s%N)
    (cd "$work" && exec timeout -s KILL 20 wine "$work/host/Vantrel.exe" "$option" </dev/null \
        >"$work/out" 2>"$work/errors") || status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    if [[ $option == --help ]]; then
        ((status == 0)) || fail "--help ended with $status"
        grep -q '^Options:' "$work/out" || fail "--help printed: $(<"$work/out")"
    else
        ((status == 4)) || fail "$option ended with $status"
        [[ $(cut -f 1,2 "$work/out" | tr -d '\r') == "$(printf 'unreadable\t%s' "$text")" ]] ||
            fail "$option printed: $(<"$work/out")"
    fi
    echo "$option on a drive that does not answer: exit $status after $took ms"
done

kill -CONT "$VANTREL_DRIVE_SERVER"
