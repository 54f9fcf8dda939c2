#!/usr/bin/env bash
# dialog_test.sh SCENARIO VANTREL MAKE_TERRAIN DIALOG_STATE HOLD_FILE [OTHER_WINDOW]
#
# Vantrel.exe as a user meets it, in a Wine session with a display of its
# own (tools/wine-session.sh runs this script): copied into a folder the ANSI code page cannot spell, beside a generated
# terrain file, started from another folder, found on the display and worked
# with the mouse and the keys through xdotool. After every step the dialog's
# controls are read back and the terrain file is compared, byte for byte,
# with the file the step must leave.
#
# SCENARIO is one of:
#   mouse        clicks switch the data both ways, and Close ends the program
#   keyboard     Tab, Shift+Tab and Space do the same; Enter and Escape do
#                nothing; Alt+F4 ends the program
#   file-in-use  while another program holds the file open for reading only,
#                a click writes nothing, shows no box, and the state stays
#   calls        one switch, as Wine's relay trace shows its calls on the
#                terrain file: every other row, a flush to the disk, the probe
#                row, a flush again, the close
#   queued-click while a switch runs, a click on the greyed Restore is queued:
#                it makes no second switch (VANTREL is a build whose syncs are
#                slow)
#   queued-keys  the same with Shift+Tab and Space, which reach Restore only
#                once the switch has enabled it
#   stale-state  the file, replaced by rename with the other data set while
#                the user is in another window, shows when they come back
set -euo pipefail

scenario=$1
vantrel=$2
make_terrain=$3
dialog_state=$4
hold_file=$5
other_window=${6:-}
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# shellcheck source=tools/wine-env.sh
source "$tools/wine-env.sh"
vantrel_prepare_wine_prefix
# Wine reads file names and arguments in the locale's character set.
export LC_ALL=C.UTF-8

# Every wait is a poll with a bound.
readonly timeout_seconds=20
readonly poll_interval=0.2

work=$(mktemp -d)
host="$work/Host Łódź 表"
elsewhere="$work/elsewhere"
vantrel_pid=
holder_pid=
other_pid=

cleanup() {
    touch "$work/release"
    for pid in $vantrel_pid $holder_pid $other_pid; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "dialog_test $scenario: $*" >&2
    exit 1
}

# The generated files a step may leave: alike but for the 137 table bytes.
cd "$work"
"$tools/wine-run.sh" "$make_terrain" default.lcf default
"$tools/wine-run.sh" "$make_terrain" new.lcf new
(($(cmp -l default.lcf new.lcf | wc -l) == 137)) || fail "the generated files differ elsewhere"
mkdir -p "$host/terrains" "$elsewhere"
cp "$vantrel" "$host/Vantrel.exe"
cp default.lcf "$host/terrains/qtv7eur.lcf"
terrain="$host/terrains/qtv7eur.lcf"

# What dialog_state prints for each state, the focus aside.
status_default='static "Currently Installed - Default Orlestan"'
status_new='static "Currently Installed - NEW Orlestan"'
restore='button "Restore default original data for Orlestan area"'
install='button "Install new data for Orlestan area"'
close='button "Close"'

# state DATA FOCUS: the dialog showing DATA (default or new) with the focus on
# FOCUS (restore, install or close), and no other window of the program.
state() {
    local label=$status_default restore_state=" disabled" install_state=" enabled"
    if [[ $1 == new ]]; then
        label=$status_new restore_state=" enabled" install_state=" disabled"
    fi
    local restore_focus="" install_focus="" close_focus=""
    case $2 in
    restore) restore_focus=" focused" ;;
    install) install_focus=" focused" ;;
    close) close_focus=" focused" ;;
    esac
    printf '%s\n' "$label" "$restore$restore_state$restore_focus" \
        "$install$install_state$install_focus" "$close enabled$close_focus" "other windows 0"
}

# A button that a switch disables hands the focus to the next enabled one
# at that moment: the other switch button is enabled only after it, so the
# focus goes on to Close either way.

# expect DATA FOCUS: waits until the dialog shows that state and the terrain
# file holds exactly DATA's file.
expect() {
    local wanted seen=""
    wanted=$(state "$1" "$2")
    local deadline=$((SECONDS + timeout_seconds))
    while ((SECONDS < deadline)); do
        seen=$("$tools/wine-run.sh" "$dialog_state" Vantrel 2>/dev/null || true)
        if [[ $seen == "$wanted" ]] && cmp -s "$terrain" "$work/$1.lcf"; then
            return 0
        fi
        sleep "$poll_interval"
    done
    echo "expected the dialog to show:" >&2
    echo "$wanted" >&2
    echo "it shows:" >&2
    echo "$seen" >&2
    if ! cmp -s "$terrain" "$work/$1.lcf"; then
        echo "the terrain file does not hold the $1 data; first differing bytes:" >&2
        cmp -l "$terrain" "$work/$1.lcf" | head -5 >&2 || true
    fi
    fail "the dialog or the file is not as expected (waited ${timeout_seconds}s)"
}

# The dialog's X window: of the two captioned Vantrel (the application window
# has no size), the one whose client area is the designed 304 by 128.
find_dialog() {
    local deadline=$((SECONDS + timeout_seconds))
    while ((SECONDS < deadline)); do
        local window
        for window in $(xdotool search --onlyvisible --name '^Vantrel$' 2>/dev/null || true); do
            # All that the eval sets, so that none of it outlives the loop.
            # shellcheck disable=SC2034
            local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
            eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null || true)"
            if ((WIDTH == 304 && HEIGHT == 128)); then
                dialog=$window
                return 0
            fi
        done
        sleep "$poll_interval"
    done
    fail "no 304x128 window captioned Vantrel appeared within ${timeout_seconds}s"
}

# click X Y: a left click at that point of the client area.
click() {
    xdotool mousemove --window "$dialog" "$1" "$2" click 1
}

# keys KEY...: keys pressed one after the other at the dialog, which has the
# X input focus, with the pointer over its label, where a click does nothing.
keys() {
    xdotool windowfocus "$dialog" mousemove --window "$dialog" 152 80
    xdotool key --delay 50 "$@"
}

start_vantrel() {
    (cd "$elsewhere" && exec "${launcher[@]}" wine "$host/Vantrel.exe" </dev/null >"$work/out" \
        2>"$work/errors") &
    vantrel_pid=$!
    find_dialog
}

# What start_vantrel starts Vantrel through, if anything.
launcher=()

# Waits for Vantrel to end and checks that it ended well.
expect_exit() {
    local deadline=$((SECONDS + timeout_seconds))
    while kill -0 "$vantrel_pid" 2>/dev/null && ((SECONDS < deadline)); do
        sleep "$poll_interval"
    done
    kill -0 "$vantrel_pid" 2>/dev/null && fail "Vantrel did not end within ${timeout_seconds}s"
    local status=0
    wait "$vantrel_pid" || status=$?
    vantrel_pid=
    ((status == 0)) || fail "Vantrel ended with status $status: $(cat "$work/errors")"
}

# Waits until a switch has begun writing the terrain file.
expect_switching() {
    local deadline=$((SECONDS + timeout_seconds))
    while cmp -s "$terrain" default.lcf; do
        ((SECONDS < deadline)) || fail "no switch began within ${timeout_seconds}s"
        sleep 0.05
    done
}

# The centres of the controls, in client coordinates.
restore_at=(152 20)
install_at=(152 52)
close_at=(144 108)

case $scenario in
mouse)
    start_vantrel
    expect default install
    click "${install_at[@]}"
    expect new close
    click "${restore_at[@]}"
    expect default close
    # A disabled button takes no click.
    click "${restore_at[@]}"
    keys Tab
    expect default install
    click "${close_at[@]}"
    expect_exit
    cmp -s "$terrain" default.lcf || fail "closing changed the file"
    ;;
keyboard)
    start_vantrel
    expect default install
    keys space
    expect new close
    keys shift+Tab
    expect new restore
    # Were either a default or a cancel button, these would switch or close;
    # the Tab after them shows that they have been handled.
    keys Return Escape Tab
    expect new close
    keys shift+Tab space
    expect default close
    keys alt+F4
    expect_exit
    cmp -s "$terrain" default.lcf || fail "closing changed the file"
    ;;
file-in-use)
    (cd "$host" && exec wine "$hold_file" 'terrains\qtv7eur.lcf' "$(winepath -w "$work/release")" \
        </dev/null >"$work/holding" 2>&1) &
    holder_pid=$!
    deadline=$((SECONDS + timeout_seconds))
    until grep -q holding "$work/holding" 2>/dev/null; do
        kill -0 "$holder_pid" 2>/dev/null || fail "hold_file failed: $(cat "$work/holding")"
        ((SECONDS < deadline)) || fail "hold_file did not open the file"
        sleep "$poll_interval"
    done
    start_vantrel
    expect default install
    # The write fails; the Tab after the click shows that it has been handled.
    click "${install_at[@]}"
    keys Tab
    expect default close
    touch "$work/release"
    status=0
    wait "$holder_pid" || status=$?
    holder_pid=
    ((status == 0)) || fail "hold_file ended with status $status"
    # The button the failed click left enabled now switches the file.
    click "${install_at[@]}"
    expect new close
    click "${close_at[@]}"
    expect_exit
    ;;
calls)
    # The relay trace covers only the calls that show the switch.
    wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f \
        /d 'KERNEL32.CreateFileW;KERNEL32.WriteFile;KERNEL32.FlushFileBuffers;KERNEL32.CloseHandle' \
        >/dev/null 2>&1 || fail "could not limit the relay trace"
    launcher=(env WINEDEBUG=+relay)
    start_vantrel
    expect default install
    click "${install_at[@]}"
    expect new close
    click "${close_at[@]}"
    expect_exit
    # The handle of the update open (read and write access), and what was
    # done with it until it was closed, in runs of the same call.
    calls=$(awk '
        /:Call KERNEL32\.CreateFileW\(/ && /qtv7eur\.lcf/ && /,c0000000,/ { opening = 1; next }
        opening && /:Ret  KERNEL32\.CreateFileW\(/ {
            match($0, /retval=[0-9a-f]+/); handle = substr($0, RSTART + 7, RLENGTH - 7); opening = 0; next
        }
        handle != "" && /:Call KERNEL32\.(WriteFile|FlushFileBuffers|CloseHandle)\(/ && index($0, "(" handle) {
            name = $0; sub(/^.*:Call KERNEL32\./, "", name); sub(/\(.*/, "", name)
            if (name == last) { count++ } else { if (last != "") print last, count; last = name; count = 1 }
            if (name == "CloseHandle") { print last, count; exit }
        }' "$work/errors" | tr '\n' ' ')
    [[ $calls == "WriteFile 136 FlushFileBuffers 1 WriteFile 1 FlushFileBuffers 1 CloseHandle 1 " ]] ||
        fail "the switch made: $calls"
    ;;
queued-click | queued-keys)
    # What the user did while the switch ran was aimed at the buttons as they
    # looked then, Install greyed: one click, one switch.
    start_vantrel
    expect default install
    if [[ $scenario == queued-click ]]; then
        click "${install_at[@]}"
        expect_switching
        click "${restore_at[@]}"
    else
        keys space
        expect_switching
        keys shift+Tab space
    fi
    expect new close
    # Anything still queued would be handled before this click.
    click "${close_at[@]}"
    expect_exit
    cmp -s "$terrain" new.lcf || fail "the input queued during the switch switched the file again"
    ;;
stale-state)
    [[ -n $other_window ]] || fail "no OTHER_WINDOW program"
    start_vantrel
    expect default install
    # Another program comes to the front while an updater replaces the file
    # by rename; it closes, and the dialog is the active window again.
    (cd "$work" && exec wine "$other_window" "$(winepath -w "$work/release")" \
        </dev/null >"$work/other" 2>&1) &
    other_pid=$!
    deadline=$((SECONDS + timeout_seconds))
    until grep -q active "$work/other" 2>/dev/null; do
        kill -0 "$other_pid" 2>/dev/null || fail "other_window failed: $(cat "$work/other")"
        ((SECONDS < deadline)) || fail "the other window did not become active"
        sleep "$poll_interval"
    done
    cp new.lcf "$host/terrains/replacement.lcf"
    mv "$host/terrains/replacement.lcf" "$terrain"
    touch "$work/release"
    status=0
    wait "$other_pid" || status=$?
    other_pid=
    ((status == 0)) || fail "other_window ended with status $status"
    # Install had the focus; disabled now, it hands it on to Close.
    expect new close
    click "${close_at[@]}"
    expect_exit
    ;;
*)
    fail "unknown scenario"
    ;;
esac
