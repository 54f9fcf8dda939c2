# shellcheck shell=bash disable=SC2154 # the platform's script sets what this reads
# The real program as a user meets it, the same on every platform: copied
# into a host folder whose name no ANSI code page can spell, beside a
# generated terrain file, started from another folder, found on the virtual
# display and worked with the mouse and the keys through xdotool, at the
# places its layout gives its controls. After every step the terrain file
# is compared, byte for byte, with the file the step must leave, and the
# dialog is read back as a user or a screen reader finds it: its texts,
# which buttons are enabled and which has the keyboard. A step waits until
# the dialog shows what it expects, never for a guess at what the program
# is doing.
#
# Sourced by each platform's end_to_end_test.sh, which runs one scenario,
# the function scenario_NAME, by run_scenario NAME. Every function named so
# here is a scenario of every platform, and CMake makes each the test
# EndToEnd.NAME; a platform's script may add scenarios of its own. Before it
# sources this, the platform's script sets
#   program_name      the program's file name in the host folder
#   make_terrain      the generator of terrain files
#   print_layout      print_dialog_layout, which prints the dialog's places
#   frame_above       how far below its centred place the client area may
#                     lie, the caption and frame the program draws itself
# and after it, it defines
#   run_tool TOOL ARG...      runs one of the test's own programs
#   install_program [slow]    copies the program, or its build whose syncs wait
#                             until "$work/sync_gate" exists, into "$host" as
#                             $program_name
#   launch_program            starts it in "$elsewhere" through "${launcher[@]}",
#                             setting program_pid; its stderr goes to "$work/errors"
#   read_dialog               the dialog as a user or a screen reader finds it
#                             at that moment, described as wanted_state below
#                             has it; nothing, or less, while it is not shown
#   platform_cleanup          what the platform's script started for the test
#                             as a whole, ended
#   close_box                 what the dialog's close box sends
#   hold_file, release_file   another program holding the terrain file open
#                             as a running host does, and letting it go
#   start_cannot_write WAY    starts make_cannot_write in the background for
#                             WAY, one of the ways it lists, on the terrain
#                             file, to let go once "$work/let-write" exists,
#                             its output in "$work/way"
#   keep_from_reading         another program keeping the terrain file from
#                             being read (kept_from_reading.h), as $keeper,
#                             until "$work/let-read" exists
#   trace_program             sets launcher so that the program's calls on
#                             the terrain file are traced
#   switch_calls              the traced calls of the switch, in runs, as
#                             "write 136 sync 1 ..."
#   switching                 whether a switch has begun, seen from outside
#   switch_over               whether no switch runs, as far as reading the
#                             file would not keep the next one out
#   open_other_window         another program's window, active
#   come_back_from_other_window  closing it, back in the dialog

# Every wait is a poll with a bound.
readonly timeout_seconds=20
readonly poll_interval=0.1

# The scenarios of the program's options.
# shellcheck source=tests/end_to_end/command_line.sh
source "$(dirname "${BASH_SOURCE[0]}")/command_line.sh"

work=$(mktemp -d)
host="$work/Host Łódź 表"
elsewhere="$work/elsewhere"
terrain="$host/terrains/qtv7eur.lcf"
# The command the platform's launch_program starts the program through.
# shellcheck disable=SC2034
launcher=()
program_pid=
# Processes of the test's own, ended with it.
helper_pids=()

cleanup() {
    touch "$work/release"
    # A launcher that is ended may leave the program it started running
    # (strace lets its tracee go on), on a display that later tests share.
    [[ -z $program_pid ]] || pkill -P "$program_pid" 2>/dev/null || true
    local pid
    for pid in $program_pid "${helper_pids[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    platform_cleanup
    [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $scenario: $*" >&2
    if [[ -s "$work/errors" ]]; then
        tail -n 40 "$work/errors" | sed 's/^/program: /' >&2
    fi
    exit 1
}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds.
wait_for() {
    local what=$1 deadline=$((SECONDS + timeout_seconds))
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "$what: not within ${timeout_seconds}s"
        sleep "$poll_interval"
    done
}

# wait_for_quietly COMMAND...: as wait_for, false where it does not succeed
# in time.
wait_for_quietly() {
    local deadline=$((SECONDS + timeout_seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep "$poll_interval"
    done
}

# The dialog's controls by what they do, and their places from the layout
# (print_dialog_layout: "NAME LEFT TOP WIDTH HEIGHT", the form's first).
declare -A control=([status]=Label1 [restore]=Button1 [install]=Button2 [close]=Button3)
declare -A centre_x centre_y
read_layout() {
    local name left top width height
    while read -r name left top width height; do
        centre_x[$name]=$((left + width / 2))
        centre_y[$name]=$((top + height / 2))
        if [[ -z ${dialog_width:-} ]]; then
            dialog_width=$width dialog_height=$height
        fi
    done < <(run_tool "$print_layout")
    [[ -n ${dialog_width:-} && -n ${centre_x[Button3]:-} ]] || fail "print_dialog_layout printed no layout"
}

# The generated files a step may leave, alike but for the 137 table bytes,
# and the host folder with the program beside the default data.
install_host() {
    read_layout
    mkdir -p "$host/terrains" "$elsewhere"
    (cd "$work" && run_tool "$make_terrain" default.lcf default && run_tool "$make_terrain" new.lcf new)
    (($(cmp -l "$work/default.lcf" "$work/new.lcf" | wc -l) == 137)) ||
        fail "the generated files differ beyond the table"
    install_program "$@"
    cp "$work/default.lcf" "$terrain"
}

file_holds() { cmp -s "$terrain" "$work/$1.lcf"; }

# The dialog as read_dialog prints it (dialog_description.sh).
# shellcheck source=tests/end_to_end/dialog_description.sh
source "$(dirname "${BASH_SOURCE[0]}")/dialog_description.sh"

# wanted_state DATA FOCUS: the dialog showing DATA (default, new, or mixed,
# which offers both switches), FOCUS focused.
wanted_state() {
    case $1 in
    default) described "Currently Installed - Default Orlestan" disabled enabled "$2" ;;
    new) described "Currently Installed - NEW Orlestan" enabled disabled "$2" ;;
    mixed) described "Switch interrupted - choose a data set" enabled enabled "$2" ;;
    esac
}

# refused_state STATUS: the dialog showing STATUS (no_file, unreadable or
# unrecognised, or the status's own text), offering neither switch, Close
# focused.
declare -A refused_status=(
    [no_file]="No $terrain_name beside this program"
    [unreadable]="Terrain file in use or unreadable"
    [unrecognised]="Terrain file not recognised"
)
refused_state() { described "${refused_status[$1]:-$1}" disabled disabled close; }

dialog_shows() { [[ $(read_dialog 2>/dev/null) == "$(wanted_state "$1" "$2")" ]]; }
dialog_refuses() { [[ $(read_dialog 2>/dev/null) == "$(refused_state "$1")" ]]; }
describe_dialog() { read_dialog || true; }

# expect DATA FOCUS: waits until the dialog shows DATA and the terrain file
# holds exactly DATA's file. The dialog is read first: by the time it shows
# what it read, its look at the file is over, which the test's own reading of
# the file would otherwise meet as another program holding it.
expect() {
    local deadline=$((SECONDS + timeout_seconds))
    until dialog_shows "$1" "$2" && file_holds "$1"; do
        if ((SECONDS >= deadline)); then
            echo "expected the dialog to show the $1 data with the focus on $2; it shows:" >&2
            describe_dialog >&2
            if ! file_holds "$1"; then
                echo "the terrain file does not hold the $1 data; first differing bytes:" >&2
                cmp -l "$terrain" "$work/$1.lcf" | head -5 >&2 || true
            fi
            fail "the dialog or the file is not as expected (waited ${timeout_seconds}s)"
        fi
        sleep "$poll_interval"
    done
}

# The dialog's X window: the one captioned Vantrel whose client area has the
# designed size (on Windows, the application window captioned so has none).
dialog_window() {
    local window
    for window in $(xdotool search --onlyvisible --name '^Vantrel$' 2>/dev/null); do
        # All that the eval sets, so that none of it outlives the loop.
        # shellcheck disable=SC2034
        local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
        eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null || true)"
        if ((WIDTH == dialog_width && HEIGHT == dialog_height)); then
            echo "$window"
            return 0
        fi
    done
    return 1
}

start_program() {
    rm -f "$work/errors"
    launch_program
    wait_for "a ${dialog_width}x$dialog_height window captioned Vantrel" dialog_window
    dialog=$(dialog_window)
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
# No window of the dialog's on the screen.
dialog_gone() { ! dialog_window; }

expect_exit() {
    wait_for "the program to end" program_ended
    local status=0
    wait "$program_pid" || status=$?
    program_pid=
    ((status == 0)) || fail "the program ended with status $status"
}

# click WHAT: a left click at the middle of the control (restore, install, close).
click() {
    local name=${control[$1]}
    xdotool mousemove --window "$dialog" "${centre_x[$name]}" "${centre_y[$name]}" click 1
}

# press KEY...: keys pressed one after the other at the dialog, which gets
# the X input focus, with the pointer over its status, where a click does
# nothing.
press() {
    xdotool windowfocus "$dialog" mousemove --window "$dialog" \
        "${centre_x[Label1]}" "${centre_y[Label1]}"
    xdotool key --delay 50 "$@"
}

# The dialog to the window manager: the designed size, centred (its client
# area below the caption and frame the program may draw itself), fixed, a
# dialog that offers only to be moved and closed, and the program's icon with
# a 32 by 32 image among its sizes (all of icon_sides, where the platform's
# script sets them).
expect_dialog_window() {
    local info screen
    info=$(xwininfo -id "$dialog")
    screen=$(xwininfo -root)
    local left top screen_width screen_height
    left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    screen_width=$(awk '/^ *Width:/ {print $2}' <<<"$screen")
    screen_height=$(awk '/^ *Height:/ {print $2}' <<<"$screen")
    local centred_top=$(((screen_height - dialog_height) / 2))
    ((left == (screen_width - dialog_width) / 2 && top >= centred_top &&
        top <= centred_top + frame_above)) ||
        fail "the dialog is at $left, $top, not centred"
    local hints
    hints=$(xprop -id "$dialog" WM_NORMAL_HINTS)
    if ! grep -q "minimum size: $dialog_width by $dialog_height" <<<"$hints" ||
        ! grep -q "maximum size: $dialog_width by $dialog_height" <<<"$hints"; then
        fail "the dialog's size is not fixed: $hints"
    fi
    local type motif icon
    type=$(xprop -id "$dialog" _NET_WM_WINDOW_TYPE)
    [[ $type == *"= _NET_WM_WINDOW_TYPE_DIALOG" ]] || fail "the dialog's window type: $type"
    # Functions move and close (0x24); decorations border, title and menu (0x1a).
    motif=$(xprop -id "$dialog" _MOTIF_WM_HINTS)
    [[ $motif == *"= 0x3, 0x24, 0x1a"* ]] || fail "the dialog's Motif hints: $motif"
    # xprop reads no more than 4096 items of a property unless told.
    icon=$(xprop -len 1000000 -id "$dialog" _NET_WM_ICON | sed -n 's/^.*Icon (\([0-9]*\) x \([0-9]*\)):$/\1x\2/p' |
        sort -n | tr '\n' ' ')
    [[ " $icon" == *" 32x32 "* ]] || fail "the dialog's icon has the sizes: $icon"
    [[ -z ${icon_sides:-} || $icon == "$icon_sides " ]] ||
        fail "the dialog's icon has the sizes $icon, not $icon_sides"
}

# expect_refused STATUS: the dialog shows STATUS, offers neither switch and
# has the keys on Close, in two runs: a space ends the first, and a Tab and a
# space the second, the Tab finding no other button to go to.
expect_refused() {
    local keys
    for keys in space "Tab space"; do
        start_program
        if ! wait_for_quietly dialog_refuses "$1"; then
            describe_dialog >&2
            fail "the dialog does not show the $1 status, offering no switch"
        fi
        # shellcheck disable=SC2086 # one key a word
        press $keys
        expect_exit
    done
}

# The offsets of the table rows, counted from 0, in ascending order: the
# probe row's first.
table_offsets() {
    cmp -l "$work/default.lcf" "$work/new.lcf" | awk '{ print $1 - 1 }'
}

# The program that keep_from_reading started lets the terrain file go, and
# is gone.
let_read() {
    touch "$work/let-read"
    wait "$keeper" || fail "keep_from_reading: $(<"$work/keeper")"
}

# put_byte OFFSET VALUE: one byte of the terrain file changed in place.
put_byte() {
    printf '%b' "\\0$(printf '%03o' "$2")" | dd of="$terrain" bs=1 seek="$1" conv=notrunc status=none
}

# mix FROM TO: the terrain file as a switch from FROM to TO leaves it cut
# short: half its rows TO's, the probe row still FROM's.
mix() {
    cp "$work/$1.lcf" "$terrain"
    local offset default new
    while read -r offset default new; do
        if [[ $2 == new ]]; then
            put_byte "$((offset - 1))" "$((8#$new))"
        else
            put_byte "$((offset - 1))" "$((8#$default))"
        fi
    done < <(cmp -l "$work/default.lcf" "$work/new.lcf" | sed -n '2,69p')
}

# A run that switches the default data to the new and closes.
run_one_switch() {
    start_program
    expect default install
    click install
    expect new close
    click close
    expect_exit
}

run_scenario() {
    [[ $(type -t "scenario_$1") == function ]] || fail "no scenario $1"
    "scenario_$1"
    echo "passed: $1"
}

scenario_mouse_and_keys() {
    install_host
    start_program
    expect_dialog_window
    expect default install
    click install
    expect new close
    click restore
    expect default close
    # A disabled button takes no click; Tab passes over it.
    click restore
    press Tab
    expect default install
    press space
    expect new close
    press shift+Tab
    expect new restore
    # Were either a default or a cancel button, these would switch or close;
    # the Tab after them shows that they have been handled.
    press Return Escape Tab
    expect new close
    # A button that a switch disables hands the focus to the next enabled
    # one at that moment: the other switch button is enabled only after it,
    # so the focus goes on to Close either way.
    press shift+Tab space
    expect default close
    press shift+Tab space
    expect new close
    press Tab space
    expect default close
    click close
    expect_exit
    file_holds default || fail "closing changed the file"
}

scenario_close_box() {
    install_host
    start_program
    expect default install
    click install
    expect new close
    # Escape does not close: the click after it still switches.
    press Escape
    click restore
    expect default close
    click install
    expect new close
    close_box
    expect_exit
    file_holds new || fail "closing changed the file"
    # A second start reads the new data from the file: the keyboard starts
    # on Restore, the first enabled button.
    start_program
    expect new restore
    press space
    expect default close
    close_box
    expect_exit
}

# What the dialog says after the data set where no switch can write, by the
# cause in make_cannot_write's words.
declare -A cannot_write_cause=(
    [in_use]="close the host to switch"
    [read_only]="the file is read-only"
    [needs_administrator]="run as administrator to switch"
    [needs_owner]="run as the file's owner to switch"
    [unsupported_drive]="cannot switch on this drive"
)

scenario_held_file() {
    # A running host holds its terrain file open: the dialog says so and
    # offers neither switch; a click and a key write nothing and show no box.
    install_host
    hold_file
    start_program
    wait_for "the dialog to say the file is in use" \
        dialog_refuses "Default installed - close the host to switch"
    click install
    click restore
    press Tab
    # Every click and key has been handled once the dialog answers the close box.
    close_box
    expect_exit
    file_holds default || fail "a file held open by another program was written"
    release_file
    run_one_switch
}

scenario_held_after_showing() {
    # The host starts while the dialog is open: the click writes nothing, and
    # the dialog says why instead of looking as it did before.
    install_host
    start_program
    expect default install
    hold_file
    click install
    wait_for "the dialog to say the file is in use" \
        dialog_refuses "Default installed - close the host to switch"
    file_holds default || fail "a file held open by another program was written"
    release_file
    # Coming back to the dialog, it reads the file as it is now; the keys
    # start over on Install, offered again.
    open_other_window
    come_back_from_other_window
    expect default install
    click install
    expect new close
    click close
    expect_exit
}

# hold_cannot_write WAY: the terrain file kept from every switch in WAY until
# release_cannot_write; false where the way cannot be made here, saying why.
hold_cannot_write() {
    [[ -n $make_cannot_write ]] || fail "no MAKE_CANNOT_WRITE program"
    rm -f "$work/let-write" "$work/way"
    start_cannot_write "$1"
    cannot_write_pid=$!
    helper_pids+=("$cannot_write_pid")
    wait_for "the file to be kept from switching ($1)" grep -qE '^(holding|cannot)' "$work/way"
    if grep -q '^cannot' "$work/way"; then
        echo "$1: $(tr -d '\r' <"$work/way")"
        wait "$cannot_write_pid" || true
        return 1
    fi
}

release_cannot_write() {
    touch "$work/let-write"
    wait "$cannot_write_pid" || fail "make_cannot_write: $(<"$work/way")"
}

# cannot_write_with DATA: each way of this system's to keep a switch out
# that another program can make, with the file holding DATA: the dialog
# names the data set and the cause and offers neither switch; a click on
# either button, a space, and a Tab and a space write nothing.
cannot_write_with() {
    local data=$1 name=Default way cause status passed_over=""
    [[ $data == new ]] && name=NEW
    install_host
    while read -r way cause; do
        cp "$work/$data.lcf" "$terrain"
        if ! hold_cannot_write "$way"; then
            passed_over+=" $way"
            continue
        fi
        start_program
        status="$name installed - ${cannot_write_cause[$cause]}"
        if ! wait_for_quietly dialog_refuses "$status"; then
            describe_dialog >&2
            fail "the dialog does not say why $way keeps the $data data: $status"
        fi
        # The Tab finds no other button to go to: the space closes.
        click install
        click restore
        press Tab space
        expect_exit
        release_cannot_write
        file_holds "$data" || fail "$way: the file was written"
        echo "$way, $data data: nothing written"
    done < <(run_tool "$make_cannot_write" list | tr -d '\r')
    [[ -z $passed_over ]] || echo "passed over:$passed_over"
}

scenario_cannot_write_default() { cannot_write_with default; }
scenario_cannot_write_new() { cannot_write_with new; }

scenario_switch_calls() {
    # The calls of one switch on the terrain file, in order: every other
    # row, a sync to the disk, the probe row, a sync again, the close.
    install_host
    trace_program
    run_one_switch
    local calls
    calls=$(switch_calls)
    [[ $calls == "write 136 sync 1 write 1 sync 1 close 1" ]] || fail "the switch made: $calls"
}

# While a switch runs, its syncs held up, the user works the buttons as they
# look, both switch buttons greyed: a click or a key on one does nothing, and
# what the window system still holds when the switch ends was aimed at the
# buttons as they were, and is dropped. One click, one switch.
expect_no_second_switch() {
    # The input is given: the switch's syncs may go on.
    touch "$work/sync_gate"
    # A reader of the file could keep a second switch out: the file is read
    # once no switch runs, the queued input handled or dropped by then.
    wait_for "the switch to end" switch_over
    expect new close
    # Anything still queued would be handled before the close box.
    close_box
    expect_exit
    file_holds new || fail "the input queued during the switch switched the file again"
}

scenario_queued_click() {
    install_host slow
    start_program
    expect default install
    click install
    wait_for "the switch to begin" switching
    click restore
    expect_no_second_switch
}

scenario_queued_keys() {
    install_host slow
    start_program
    expect default install
    # The keyboard starts on Install. While its switch runs, the keys are on
    # Close, the only button enabled: Shift+Tab finds no other to go to, and
    # Restore, enabled once the switch has ended, does not get them.
    press space
    wait_for "the switch to begin" switching
    press shift+Tab
    expect_no_second_switch
}

# A switch whose syncs the drive holds up, as one that stops answering part
# way: the dialog goes on drawing and working. Within a few seconds it says
# that the switch waits for the drive, neither switch button enabled and the
# keys on Close. Closing it, by Close, its close box or Space on Close, takes
# it off the screen at once; the program ends by itself once the switch has
# returned, the whole data set written.
scenario_switch_waits_for_the_drive() {
    install_host slow
    local way
    for way in "click close" close_box "press space"; do
        rm -f "$work/sync_gate"
        cp "$work/default.lcf" "$terrain"
        start_program
        expect default install
        click install
        wait_for "the switch to begin" switching
        if ! wait_for_quietly dialog_refuses "Switching - the drive does not answer"; then
            describe_dialog >&2
            fail "the dialog does not say that the switch waits for the drive"
        fi
        # shellcheck disable=SC2086 # a command and its argument
        $way
        wait_for "the dialog to leave the screen after $way" dialog_gone
        ! program_ended || fail "the program ended before its switch did ($way)"
        touch "$work/sync_gate"
        expect_exit
        file_holds new || fail "the switch did not complete once the drive answered ($way)"
        echo "$way: the dialog left at once, the program ended once its switch had"
    done
}

scenario_stale_state() {
    # An updater replaces the file, by rename, while the dialog is open and
    # the user is in another window. Back in the dialog, its buttons are
    # those of the file as it is now: Restore switches it.
    install_host
    start_program
    expect default install
    open_other_window
    cp "$work/new.lcf" "$host/terrains/replacement.lcf"
    mv "$host/terrains/replacement.lcf" "$terrain"
    come_back_from_other_window
    # The keys start over on Restore, now offered, as on opening.
    expect new restore
    click restore
    expect default close
    click close
    expect_exit
}

scenario_mixed_file() {
    # As a switch cut short leaves the file, half its rows switched and the
    # probe row not yet: the dialog says so and offers both switches, the
    # keys on Restore, the first; either button completes its data set,
    # whichever way the switch went. Neither switch button is enabled
    # while the switch runs, so the keys go on to Close, and stay there.
    install_host
    local from to button
    for from in default new; do
        to=new
        [[ $from == new ]] && to=default
        for button in install restore; do
            mix "$from" "$to"
            start_program
            wait_for "the dialog to show the interrupted switch" dialog_shows mixed restore
            click "$button"
            if [[ $button == install ]]; then expect new close; else expect default close; fi
            click close
            expect_exit
        done
    done
}

# The program copied to the wrong folder: no terrain file, no terrains
# folder, or a folder where the file should be. The dialog says so, offers
# nothing, and creates nothing.
scenario_no_terrain_file() {
    install_host
    rm "$terrain"
    expect_refused no_file
    [[ ! -e $terrain ]] || fail "a terrain file was created"
}

scenario_no_terrains_folder() {
    install_host
    rm "$terrain"
    rmdir "$host/terrains"
    expect_refused no_file
    [[ ! -e "$host/terrains" ]] || fail "a terrains folder was created"
}

scenario_folder_at_terrain_path() {
    install_host
    rm "$terrain"
    mkdir "$terrain"
    expect_refused no_file
    [[ -d $terrain ]] || fail "the folder at the terrain file's path was replaced"
}

# The archive unpacked into the host's folder, and the program started in
# the folder it made there: the dialog says to move the program up, offers
# nothing, and leaves the host's file, above the program's folder, as it is.
scenario_one_folder_too_deep() {
    install_host
    rm "$host/$program_name"
    host="$host/vantrel-$version"
    mkdir "$host"
    install_program
    expect_refused "Move $program_name up into the folder that holds terrains"
    file_holds default || fail "the host's file was changed"
}

# expect_unrecognised WHAT: the terrain file made as WHAT says (a file one
# byte too short for the last table row, or one with a byte of neither data
# set at the probe row or at another, as another version of the host's file
# or another add-on's change has it) is not recognised, offered no switch,
# and left as it is.
expect_unrecognised() {
    install_host
    local offsets
    mapfile -t offsets < <(table_offsets)
    case $1 in
    short) head -c "${offsets[-1]}" "$work/default.lcf" >"$terrain" ;;
    probe) put_byte "${offsets[0]}" 57 ;;
    other) put_byte "${offsets[70]}" 57 ;;
    esac
    cp "$terrain" "$work/made.lcf"
    expect_refused unrecognised
    cmp -s "$terrain" "$work/made.lcf" || fail "the unrecognised file ($1) was changed"
}

scenario_short_file() { expect_unrecognised short; }
scenario_foreign_probe_byte() { expect_unrecognised probe; }
scenario_foreign_row_byte() { expect_unrecognised other; }

# Another program keeps the file from being read: on Linux by a lease, as
# another copy's switch or a file server's client holds one, which would keep
# a reader's open waiting for 45 s; on Windows by a sharing mode that denies
# reading. The dialog comes up within moments all the same, says so and
# offers nothing; once the file is let go, coming back to the dialog reads it
# again.
scenario_unreadable_file() {
    install_host
    keep_from_reading
    local started=$SECONDS
    expect_refused unreadable
    echo "two starts with the file kept from reading took $((SECONDS - started)) s"
}

scenario_unreadable_file_read_again() {
    install_host
    keep_from_reading
    start_program
    wait_for "the dialog to show the unreadable status" dialog_refuses unreadable
    open_other_window
    let_read
    come_back_from_other_window
    # The keys start over on Install, now offered.
    expect default install
    click install
    expect new close
    click close
    expect_exit
}
