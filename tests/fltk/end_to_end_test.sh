#!/usr/bin/env bash
# end_to_end_test.sh SCENARIO PROGRAM MAKE_TERRAIN PRINT_LAYOUT REQUEST_CLOSE DISPLAY_FILE [SLOW_SYNC]
#
# The Linux program as a user meets it, on the test display that CTest
# starts: the scenarios every program goes through (tests/end_to_end/), and
# two of its own, no_display and fifo. The queued scenarios load the library
# SLOW_SYNC into the program, which makes its syncs slow.
#
# The dialog's controls are FLTK's own, out of sight of other programs: the
# terrain file shows the state, what the keys do next shows the focus, and
# the display shows which windows the program has.
set -euo pipefail

scenario=$1 program=$2 make_terrain=$3 print_layout=$4 request_close=$5 display_file=$6
slow_sync=${7:-}
program_name=vantrel
# The window manager would frame the dialog; there is none.
frame_above=0
# shellcheck source=tests/end_to_end/scenarios.sh
source "$(dirname "$0")/../end_to_end/scenarios.sh"

run_tool() { "$@"; }

install_program() {
    cp "$program" "$host/$program_name"
    if [[ ${1:-} == slow ]]; then
        [[ -n $slow_sync ]] || fail "no SLOW_SYNC library"
        launcher=(env LD_PRELOAD="$slow_sync")
    fi
}

launch_program() {
    (cd "$elsewhere" && exec "${launcher[@]}" "$host/$program_name" </dev/null >"$work/out" \
        2>"$work/errors") &
    program_pid=$!
}

# One window of the program's class on the screen: the dialog, and no error box.
dialog_shows() {
    (($(xdotool search --onlyvisible --classname "^$program_name\$" 2>/dev/null | wc -l) == 1))
}

describe_dialog() {
    echo "$(xdotool search --onlyvisible --classname "^$program_name\$" | wc -l) windows of the program"
}

# What a window manager sends when the close box is clicked.
close_box() { "$request_close" "$dialog"; }

hold_file() {
    sleep 600 3<"$terrain" &
    holder=$!
    helper_pids+=("$holder")
}

release_file() {
    kill "$holder"
    wait "$holder" || true
}

trace_program() {
    launcher=(strace -qq -e 'trace=openat,pwrite64,fdatasync,close' -o "$work/trace")
}

# The calls on the descriptor of the update open, until it is closed.
switch_calls() {
    awk '
        /qtv7eur\.lcf/ && /O_RDWR/ { split($0, result, "= "); fd = result[2] + 0; on = 1; next }
        on && $0 ~ "^(pwrite64|fdatasync|close)\\(" fd "[,)]" {
            name = substr($0, 1, index($0, "(") - 1)
            name = name == "pwrite64" ? "write" : name == "fdatasync" ? "sync" : name
            if (name == last) { count++ } else { if (last != "") print last, count; last = name; count = 1 }
            if (name == "close") { print last, count; exit }
        }' "$work/trace" | paste -sd ' '
}

open_other_window() {
    xmessage -name other_window "Another program" &
    helper_pids+=($!)
    wait_for "the other window to appear" xdotool search --onlyvisible --classname '^other_window$'
    other=$(xdotool search --onlyvisible --classname '^other_window$' | head -n 1)
    xdotool windowfocus --sync "$other"
}

# Without a window manager, the focus comes back only when the user gives it.
come_back_from_other_window() {
    xdotool windowfocus --sync "$dialog"
}

scenario_no_display() {
    install_host
    # No DISPLAY at all, and one that names no server.
    local environment code
    for environment in "-u DISPLAY" "DISPLAY=:65000"; do
        code=0
        # shellcheck disable=SC2086 # the environment is two words
        (cd "$elsewhere" && env $environment "$host/$program_name" >"$work/out" 2>"$work/errors") ||
            code=$?
        [[ $code != 0 ]] || fail "with env $environment the program exited with 0"
        [[ $(wc -l <"$work/errors") == 1 && ! -s "$work/out" ]] ||
            fail "with env $environment the program did not say one line on stderr alone"
        grep -q display "$work/errors" || fail "the line does not mention the display"
        echo "env $environment: exit $code, $(<"$work/errors")"
    done
    file_holds default || fail "the program changed the file"
}

scenario_fifo() {
    # A FIFO at the terrain path counts as a missing file: nothing blocks on it.
    install_host
    rm "$terrain"
    mkfifo "$terrain"
    start_program
    click install
    close_box
    expect_exit
    [[ -p $terrain ]] || fail "the FIFO was replaced"
}

if [[ $scenario != no_display ]]; then
    DISPLAY=$(<"$display_file") || fail "no test display: run this through ctest"
    export DISPLAY
fi
run_scenario "$scenario"
