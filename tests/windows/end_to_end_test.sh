#!/usr/bin/env bash
# end_to_end_test.sh SCENARIO PROGRAM MAKE_TERRAIN PRINT_LAYOUT DIALOG_STATE HOLD_FILE
#                    [OTHER_WINDOW SLOW_PROGRAM [KEEP_FROM_READING [MAKE_CANNOT_WRITE [VERSION]]]]
#
# Vantrel.exe as a user meets it, in a Wine session with a display of its own
# (tools/wine-session.sh runs this script): the scenarios every program goes
# through (tests/end_to_end/), and one of its own, alt_f4. The scenarios of
# a switch held up (queued_click, queued_keys, switch_waits_for_the_drive,
# alt_f4) run SLOW_PROGRAM, a build of Vantrel.exe whose syncs are held up;
# KEEP_FROM_READING opens the terrain file sharing nothing; MAKE_CANNOT_WRITE
# keeps it from every switch in the ways it lists. VERSION is the project's,
# which --version prints.
#
# DIALOG_STATE reads the dialog back as Windows shows it to any program: its
# controls' texts, which are enabled and which has the focus, and the
# program's other windows.
set -euo pipefail

scenario=$1 program=$2 make_terrain=$3 print_layout=$4 dialog_state=$5 hold_file=$6
other_window=${7:-} slow_program=${8:-} keep_from_reading=${9:-} make_cannot_write=${10:-}
version=${11:-}
program_name=Vantrel.exe
terrain_name='terrains\qtv7eur.lcf'
texts_folder=Vantrel-texts
# Few: a burst of many Wine programs at once may crash Wine in a later test.
# shellcheck disable=SC2034 # command_line.sh reads it
copies_at_once=8
# shellcheck disable=SC2034 # command_line.sh reads it
runs_under_wine=yes
# Wine centres the whole window, its caption and frame included; X shows its
# client area, below the caption.
frame_above=32
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# shellcheck source=tools/wine-env.sh
source "$tools/wine-env.sh"
vantrel_prepare_wine_prefix
# Wine reads file names and arguments in the locale's character set.
export LC_ALL=C.UTF-8
# shellcheck source=tests/end_to_end/scenarios.sh
source "$(dirname "$0")/../end_to_end/scenarios.sh"

run_tool() { "$tools/wine-run.sh" "$@"; }

install_program() {
    local built=$program
    if [[ ${1:-} == slow ]]; then
        [[ -n $slow_program ]] || fail "no SLOW_PROGRAM"
        built=$slow_program
        launcher=(env VANTREL_SYNC_GATE="$(winepath -w "$work/sync_gate")")
    fi
    cp "$built" "$host/$program_name"
}

launch_program() {
    (cd "$elsewhere" && exec "${launcher[@]}" wine "$host/$program_name" </dev/null >"$work/out" \
        2>"$work/errors") &
    program_pid=$!
}

# With no display, a window could not be made, which Wine reports on
# standard error (its channel winediag). The program's lines end with CR LF,
# the Windows way; Wine's own with LF.
run_quietly() {
    quiet_status=0
    (cd "$elsewhere" && exec env -u DISPLAY WINEDEBUG=-all,err+winediag timeout \
        "$timeout_seconds" "${launcher[@]}" wine "$host/$program_name" "$@" </dev/null \
        >"${quiet_out:-$work/out}" 2>"$work/errors") || quiet_status=$?
    [[ -z ${quiet_out:-} ]] || return 0
    if grep -qv $'\r$' "$work/out"; then
        fail "$*: a line does not end with CR LF: $(cat -A "$work/out")"
    fi
    sed -i 's/\r$//' "$work/out" "$work/errors"
}

shown_path() { winepath -w "$1" 2>/dev/null; }
# Windows ignores the case of names: the program opens the file by the name
# it looks for, and names it as the disk has it.
found_path() { shown_path "$1"; }

# The read-only attribute, set as a user would set it. Wine run by root
# would write such a file all the same; the program refuses it by the
# attribute, as Windows does.
make_read_only() { wine attrib +r "$(shown_path "$terrain")" </dev/null >/dev/null 2>&1; }
make_writable() { wine attrib -r "$(shown_path "$terrain")" </dev/null >/dev/null 2>&1; }

# As Windows shows the dialog to any program.
read_dialog() { run_tool "$dialog_state" Vantrel; }

platform_cleanup() { :; }

close_box() { run_tool "$dialog_state" Vantrel close; }

# start_helper PROGRAM READY ARGUMENT...: starts a helper program (hold_file,
# other_window) in the host folder, in the background, and waits until it
# says READY. It ends once release_helper lets it go.
start_helper() {
    local program=$1 ready=$2
    helper=$(basename "$program" .exe)
    shift 2
    (cd "$host" && exec wine "$program" "$@" "$(winepath -w "$work/release")" \
        </dev/null >"$work/helper" 2>&1) &
    helper_pid=$!
    helper_pids+=("$helper_pid")
    local deadline=$((SECONDS + timeout_seconds))
    until grep -q "$ready" "$work/helper" 2>/dev/null; do
        kill -0 "$helper_pid" 2>/dev/null || fail "$helper failed: $(cat "$work/helper")"
        ((SECONDS < deadline)) || fail "$helper did not say $ready"
        sleep "$poll_interval"
    done
}

release_helper() {
    touch "$work/release"
    local status=0
    wait "$helper_pid" || status=$?
    ((status == 0)) || fail "$helper ended with status $status"
}

# As a host that reads the file and lets no one else write it does.
hold_file() { start_helper "$hold_file" holding 'terrains\qtv7eur.lcf'; }
release_file() { release_helper; }

# Its own release file, so that it is let go apart from other helpers.
keep_from_reading() {
    [[ -n $keep_from_reading ]] || fail "no KEEP_FROM_READING program"
    (cd "$host" && exec wine "$keep_from_reading" 'terrains\qtv7eur.lcf' \
        "$(winepath -w "$work/let-read")" </dev/null >"$work/keeper" 2>&1) &
    keeper=$!
    helper_pids+=("$keeper")
    wait_for "the file to be kept from reading" grep -q holding "$work/keeper"
}

start_cannot_write() {
    (cd "$host" && exec wine "$make_cannot_write" "$1" 'terrains\qtv7eur.lcf' \
        "$(winepath -w "$work/let-write")" </dev/null >"$work/way" 2>&1) &
}

# A switch away from the default data has begun writing: a reader gets in
# while the file is updated, as a running host shares its file for reading.
switching() { ! file_holds default; }
# A reader on this side of Wine keeps no switch of the program's out.
switch_over() { true; }

trace_program() {
    # The relay trace covers only the calls that show the switch.
    wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f \
        /d 'KERNEL32.CreateFileW;KERNEL32.WriteFile;KERNEL32.FlushFileBuffers;KERNEL32.CloseHandle' \
        >/dev/null 2>&1 || fail "could not limit the relay trace"
    launcher=(env WINEDEBUG=+relay)
}

# The handle of the switch's update open (read and write access), and what
# was done with it until it was closed. A look makes the same open and
# closes it at once: an open whose handle is closed before any write is
# passed over.
switch_calls() {
    awk '
        /:Call KERNEL32\.CreateFileW\(/ && /qtv7eur\.lcf/ && /,c0000000,/ { opening = 1; next }
        opening && /:Ret  KERNEL32\.CreateFileW\(/ {
            match($0, /retval=[0-9a-f]+/); handle = substr($0, RSTART + 7, RLENGTH - 7); opening = 0
            made = ""; last = ""; next
        }
        handle != "" && /:Call KERNEL32\.(WriteFile|FlushFileBuffers|CloseHandle)\(/ && index($0, "(" handle) {
            name = $0; sub(/^.*:Call KERNEL32\./, "", name); sub(/\(.*/, "", name)
            name = name == "WriteFile" ? "write" : name == "FlushFileBuffers" ? "sync" : "close"
            if (name == "close" && last == "") { handle = ""; next }
            if (name == last) { count++ } else { if (last != "") made = made last " " count " "; last = name; count = 1 }
            if (name == "close") { print made last " " count; exit }
        }' "$work/errors"
    # The trace is no error of the program's.
    : >"$work/errors"
}

# Another program comes to the front, and takes the focus.
open_other_window() {
    [[ -n $other_window ]] || fail "no OTHER_WINDOW program"
    start_helper "$other_window" active
}

# It closes, and Windows hands the focus back to the dialog.
come_back_from_other_window() { release_helper; }

scenario_alt_f4() {
    # Windows itself turns Alt+F4 into the close box's command, also while
    # a switch waits for its drive (here its syncs held up): the dialog
    # leaves the screen at once, and the program ends once the switch has.
    install_host slow
    touch "$work/sync_gate"
    start_program
    expect default install
    press alt+F4
    expect_exit
    file_holds default || fail "closing changed the file"

    rm "$work/sync_gate"
    start_program
    expect default install
    click install
    wait_for "the switch to begin" switching
    press alt+F4
    wait_for "the dialog to leave the screen" dialog_gone
    ! program_ended || fail "the program ended before its switch did"
    touch "$work/sync_gate"
    expect_exit
    file_holds new || fail "the switch did not complete"
}

run_scenario "$scenario"
