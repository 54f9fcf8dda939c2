#!/usr/bin/env bash
# The real program as a user meets it: copied into a host folder whose name
# has a space and letters beyond ASCII, started from another working
# directory, and driven on the test display with xdotool, by mouse clicks at
# the controls' places and by keys, with the terrain file's bytes checked
# after every switch.
#
# end_to_end_test.sh CASE PROGRAM MAKE_TERRAIN TERRAIN_CHECK REQUEST_CLOSE DISPLAY_FILE [SLOW_SYNC]
#   CASE is mouse_and_keys, close_box, no_display, held_open, fifo, syscalls,
#   queued_click, queued_keys or stale_state; the queued cases load the
#   library SLOW_SYNC into the program, which makes its syncs slow.
set -euo pipefail

case_name=$1 program=$2 make_terrain=$3 terrain_check=$4 request_close=$5 display_file=$6
slow_sync=${7:-}

work=$(mktemp -d)
host="$work/Host Łódź"
terrain="$host/terrains/qtv7eur.lcf"
reference="$work/reference.lcf"

cleanup() {
    for pid_file in "$work/pid" "$work/holder" "$work/other"; do
        if [[ -f $pid_file ]] && kill -0 "$(<"$pid_file")" 2>/dev/null; then
            kill "$(<"$pid_file")"
        fi
    done
    wait
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [[ -f "$work/stderr" ]] && sed 's/^/program: /' "$work/stderr" >&2
    exit 1
}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds, for 10 seconds at most.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 100); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    fail "$what: not within 10 seconds"
}

# The demo installation: the program beside a generated terrain file holding the default data.
install_host() {
    mkdir -p "$host"
    cp "$program" "$host/vantrel"
    "$make_terrain" "$reference"
    "$make_terrain" "$terrain"
}

holds() { "$terrain_check" "$terrain" "$reference" "$1"; }
expect_data() { wait_for "the file to hold the $1 data" holds "$1"; }
# A switch away from the default data has begun writing.
switching() { ! holds default; }
has_ended() { [[ -s "$work/exit_code" ]]; }

# Starts the program from the work folder, not its own, through the command
# in the array launcher if one is set; its id goes to $work/pid, and its exit
# code to $work/exit_code once it ends.
launcher=()
start_program() {
    rm -f "$work/pid" "$work/exit_code"
    (
        cd "$work"
        "${launcher[@]}" "$host/vantrel" 2>"$work/stderr" &
        echo $! >"$work/pid"
        code=0
        wait $! || code=$?
        echo "$code" >"$work/exit_code"
    ) &
    wait_for "the dialog to appear" xdotool search --onlyvisible --classname '^vantrel$'
    window=$(xdotool search --onlyvisible --classname '^vantrel$' | head -n 1)
}

expect_exit_code_0() {
    wait_for "the program to end" has_ended
    [[ "$(<"$work/exit_code")" == 0 ]] || fail "the program ended with $(<"$work/exit_code")"
}

# click X Y: the left button at a point of the dialog's client area.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# The controls' centres, from the dialog's design.
click_restore() { click 152 20; }
click_install() { click 152 52; }
click_close() { click 144 108; }

point_at_label() { xdotool mousemove --window "$window" 152 80; }
# press KEY...: keys go to the window under the pointer, which is the dialog's
# after a click, as there is no window manager.
press() { xdotool key "$@"; }

expect_dialog_geometry() {
    local info root
    info=$(xwininfo -id "$window")
    root=$(xwininfo -root)
    local width height left top screen_width screen_height
    width=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
    left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    screen_width=$(awk '/^ *Width:/ {print $2}' <<<"$root")
    screen_height=$(awk '/^ *Height:/ {print $2}' <<<"$root")
    [[ "$width x $height" == "304 x 128" ]] || fail "the dialog is $width x $height"
    [[ $left == $(((screen_width - 304) / 2)) && $top == $(((screen_height - 128) / 2)) ]] ||
        fail "the dialog is at $left, $top, not centred"
}

# A dialog to the window manager, which then offers only move and close.
expect_dialog_window_type() {
    local type
    type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE)
    [[ "$type" == "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG" ]] ||
        fail "the dialog's window type: $type"
}

# The program's icon, which the entry hands to the application: 32 by 32.
expect_program_icon() {
    local icon
    icon=$(xprop -id "$window" _NET_WM_ICON | head -n 1)
    [[ "$icon" == "_NET_WM_ICON(CARDINAL) = 	Icon (32 x 32):" ]] || fail "the dialog's icon: $icon"
}

use_test_display() {
    DISPLAY=$(<"$display_file") || fail "no test display: run this through ctest"
    export DISPLAY
}

case "$case_name" in
mouse_and_keys)
    use_test_display
    install_host
    start_program
    expect_dialog_geometry
    expect_dialog_window_type
    expect_program_icon
    holds default || fail "starting changed the file"

    click_install
    expect_data new
    click_restore
    expect_data default
    # The focus left Restore when it was disabled, for the next enabled button, Close.
    press shift+Tab space
    expect_data new
    # Install is disabled now: Shift+Tab from Close passes over it.
    press shift+Tab space
    expect_data default
    press Tab space
    expect_data new

    click_close
    expect_exit_code_0
    holds new || fail "closing changed the file"
    ;;
close_box)
    use_test_display
    install_host
    start_program
    # Escape does not close: the click after it still switches.
    click_install
    expect_data new
    press Escape
    click_restore
    expect_data default
    click_install
    expect_data new
    "$request_close" "$window"
    expect_exit_code_0

    # A second start reads the new data from the file: the keyboard starts on
    # Restore, the first enabled button.
    start_program
    point_at_label
    press space
    expect_data default
    "$request_close" "$window"
    expect_exit_code_0
    ;;
no_display)
    install_host
    # No DISPLAY at all, and one that names no server.
    for environment in "-u DISPLAY" "DISPLAY=:65000"; do
        code=0
        # shellcheck disable=SC2086 # the environment is two words
        (cd "$work" && env $environment "$host/vantrel" >"$work/stdout" 2>"$work/stderr") ||
            code=$?
        [[ $code != 0 ]] || fail "with env $environment the program exited with 0"
        [[ $(wc -l <"$work/stderr") == 1 && ! -s "$work/stdout" ]] ||
            fail "with env $environment the program did not say one line on stderr alone"
        grep -q display "$work/stderr" || fail "the line does not mention the display"
        echo "env $environment: exit $code, $(<"$work/stderr")"
    done
    holds default || fail "the program changed the file"
    ;;
held_open)
    # A running host holds its terrain file open; the switch waits for it.
    use_test_display
    install_host
    sleep 600 3<"$terrain" &
    echo $! >"$work/holder"
    start_program
    click_install
    click_install
    # Both clicks have been handled once the dialog answers the close box.
    "$request_close" "$window"
    expect_exit_code_0
    holds default || fail "a file held open by another process was written"
    kill "$(<"$work/holder")"
    wait "$(<"$work/holder")" || true
    start_program
    click_install
    expect_data new
    click_close
    expect_exit_code_0
    ;;
fifo)
    # A FIFO at the terrain path counts as a missing file: nothing blocks on it.
    use_test_display
    mkdir -p "$host/terrains"
    cp "$program" "$host/vantrel"
    mkfifo "$terrain"
    start_program
    click_install
    "$request_close" "$window"
    expect_exit_code_0
    [[ -p $terrain ]] || fail "the FIFO was replaced"
    ;;
syscalls)
    # The system calls of one switch on the terrain file, in order: every
    # other row, a sync, the probe row, a sync, the close.
    use_test_display
    install_host
    launcher=(strace -qq -e 'trace=openat,pwrite64,fdatasync,close' -o "$work/trace")
    start_program
    click_install
    expect_data new
    click_close
    expect_exit_code_0
    calls=$(awk '
        /qtv7eur\.lcf/ && /O_RDWR/ { split($0, result, "= "); fd = result[2] + 0; on = 1; next }
        on && $0 ~ "^(pwrite64|fdatasync|close)\\(" fd "[,)]" {
            name = substr($0, 1, index($0, "(") - 1)
            if (name == last) { count++ } else { if (last != "") print last, count; last = name; count = 1 }
            if (name == "close") { print last, count; exit }
        }' "$work/trace" | tr '\n' ' ')
    [[ $calls == "pwrite64 136 fdatasync 1 pwrite64 1 fdatasync 1 close 1 " ]] ||
        fail "the switch made: $calls"
    ;;
queued_click | queued_keys)
    # The switch's syncs are slow; while it runs, the user works the buttons
    # as they still look, Install greyed, and the window system queues it.
    # What was aimed at the old buttons must not act on the new ones: one
    # click, one switch.
    use_test_display
    install_host
    [[ -n $slow_sync ]] || fail "no SLOW_SYNC library"
    launcher=(env LD_PRELOAD="$slow_sync")
    start_program
    if [[ $case_name == queued_click ]]; then
        click_install
        wait_for "the switch to begin" switching
        click_restore
    else
        # The keyboard starts on Install; from there, Shift+Tab reaches
        # Restore only once the switch has enabled it.
        point_at_label
        press space
        wait_for "the switch to begin" switching
        press shift+Tab space
    fi
    # Everything queued has been handled once the dialog answers the close box.
    "$request_close" "$window"
    expect_exit_code_0
    holds new || fail "the input queued during the switch switched the file again"
    ;;
stale_state)
    # An updater replaces the file, by rename, while the dialog is open and
    # the user is in another window. Back in the dialog, its buttons are
    # those of the file as it is now: Restore switches it.
    use_test_display
    install_host
    start_program
    xmessage -name other_window "Another program" &
    echo $! >"$work/other"
    wait_for "the other window to appear" xdotool search --onlyvisible --classname '^other_window$'
    other=$(xdotool search --onlyvisible --classname '^other_window$' | head -n 1)
    xdotool windowfocus --sync "$other"
    "$make_terrain" "$host/terrains/replacement.lcf" new
    mv "$host/terrains/replacement.lcf" "$terrain"
    xdotool windowfocus --sync "$window"
    click_restore
    expect_data default
    click_close
    expect_exit_code_0
    ;;
*)
    fail "no case $case_name"
    ;;
esac
echo "passed: $case_name"
