#!/usr/bin/env bash
# end_to_end_test.sh SCENARIO PROGRAM MAKE_TERRAIN PRINT_LAYOUT REQUEST_CLOSE DISPLAY_FILE
#                    [VERSION [SLOW_SYNC [KEEP_FROM_READING [MAKE_CANNOT_WRITE]]]]
#
# The Linux program as a user meets it, on the test display that CTest
# starts: the scenarios every program goes through (tests/end_to_end/), and
# six of its own, no_display, fifo, files_written, lock_and_lease,
# own_folder_unknown and drive_stops_answering.
# VERSION is the project's, which --version prints; the queued scenarios
# load the library SLOW_SYNC into the program, which holds its syncs up;
# KEEP_FROM_READING leases the terrain file, as another copy's switch does;
# MAKE_CANNOT_WRITE keeps it from every switch in the ways it lists.
#
# The dialog's controls are FLTK's own, out of sight of other programs: the
# terrain file shows the state, what the keys do next shows the focus, and
# the display shows which windows the program has.
set -euo pipefail

scenario=$1 program=$2 make_terrain=$3 print_layout=$4 request_close=$5 display_file=$6
version=${7:-} slow_sync=${8:-} keep_from_reading=${9:-} make_cannot_write=${10:-}
program_name=vantrel
terrain_name=terrains/qtv7eur.lcf
texts_folder=vantrel-texts
runs_under_wine=no
# The window manager would frame the dialog; there is none.
frame_above=0
# The sizes of the window's icon, those of the Windows program's (scenarios.sh).
# shellcheck disable=SC2034
icon_sides="16x16 24x24 32x32 48x48 256x256"
# shellcheck source=tests/end_to_end/scenarios.sh
source "$(dirname "$0")/../end_to_end/scenarios.sh"

run_tool() { "$@"; }

install_program() {
    cp "$program" "$host/$program_name"
    if [[ ${1:-} == slow ]]; then
        [[ -n $slow_sync ]] || fail "no SLOW_SYNC library"
        launcher=(env LD_PRELOAD="$slow_sync" VANTREL_SYNC_GATE="$work/sync_gate")
    fi
}

# The program's arguments: none, but where a scenario gives some.
arguments=()
launch_program() {
    (cd "$elsewhere" && exec "${launcher[@]}" "$host/$program_name" "${arguments[@]}" \
        </dev/null >"$work/out" 2>"$work/errors") &
    program_pid=$!
}

run_quietly() {
    quiet_status=0
    (cd "$elsewhere" && exec env -u DISPLAY timeout "$timeout_seconds" "${launcher[@]}" \
        "$host/$program_name" "$@" </dev/null >"${quiet_out:-$work/out}" 2>"$work/errors") ||
        quiet_status=$?
}

shown_path() { echo "$1"; }
# In the case it has on the disk.
found_path() { echo "$1"; }

# No write permission bit: the program leaves the file alone even as root,
# who may write it.
make_read_only() { chmod a-w "$terrain"; }
make_writable() { chmod u+w "$terrain"; }

# The program waits in its event loop, FLTK's select: the handler of what
# was sent before has returned. Input sent while a handler runs is dropped
# as aimed at the buttons as they were, so a file that already holds the
# new data is not yet a dialog ready for the next click. Started through a
# launcher, the program is the launcher's child.
program_waits_for_input() {
    local pid
    pid=$(pgrep -P "$program_pid" -x "$program_name" 2>/dev/null | head -n 1) || true
    [[ -n $pid ]] || pid=$program_pid
    [[ $(cat "/proc/$pid/wchan" 2>/dev/null) == do_select ]]
}

# One window of the program's class on the screen: the dialog, and no error
# box, ready for input.
dialog_shows() {
    (($(xdotool search --onlyvisible --classname "^$program_name\$" 2>/dev/null | wc -l) == 1)) &&
        program_waits_for_input
}

# Neither the status nor the buttons are in sight: the keys that follow
# this tell.
dialog_refuses() { dialog_shows; }

describe_dialog() {
    echo "$(xdotool search --onlyvisible --classname "^$program_name\$" | wc -l) windows of the program"
}

# What a window manager sends when the close box is clicked.
close_box() { "$request_close" "$dialog"; }

# The holder's shell opens the file after the fork, so it is waited for: a
# click before that meets a file that nothing holds yet.
hold_file() {
    sleep 600 3<"$terrain" &
    holder=$!
    helper_pids+=("$holder")
    wait_for "the file to be held open" test "/proc/$holder/fd/3" -ef "$terrain"
}

release_file() {
    kill "$holder"
    wait "$holder" || true
}

keep_from_reading() {
    [[ -n $keep_from_reading ]] || fail "no KEEP_FROM_READING program"
    "$keep_from_reading" "$terrain" "$work/let-read" >"$work/keeper" 2>&1 &
    keeper=$!
    helper_pids+=("$keeper")
    wait_for "the file to be leased" grep -q holding "$work/keeper"
}

start_cannot_write() { "$make_cannot_write" "$1" "$terrain" "$work/let-write" >"$work/way" 2>&1 & }

# A switch has begun: the program has the terrain file open to write it.
# Seen through /proc, without opening the file: another process's open
# waits until the switch is whole.
switching() {
    local fd flags
    for fd in "/proc/$program_pid/fd/"*; do
        [[ $fd -ef $terrain ]] || continue
        flags=$(awk '/^flags:/ { print $2 }' "${fd/\/fd\//\/fdinfo\/}" 2>/dev/null)
        [[ -n $flags ]] && (((8#$flags & 3) != 0)) && return 0
    done
    return 1
}
switch_over() { ! switching; }

trace_program() {
    launcher=(strace -qq -y -e 'trace=openat,openat2,flock,fcntl,pread64,pwrite64,fdatasync,close'
        -o "$work/trace")
}

# update_calls CALLS: the calls CALLS (a regular expression) on the
# descriptor of the update open, until it is closed. With -y every
# descriptor carries its file's name, also the one the open returns.
update_calls() {
    awk -v calls="$1" '
        /qtv7eur\.lcf/ && /O_RDWR/ { split($0, result, "= "); fd = result[2] + 0; on = 1; next }
        on && $0 ~ "^(" calls ")\\(" fd "<" {
            name = substr($0, 1, index($0, "(") - 1)
            name = name == "pwrite64" ? "write" : name == "fdatasync" ? "sync" : name
            if (name == last) { count++ } else { if (last != "") print last, count; last = name; count = 1 }
            if (name == "close") { print last, count; exit }
        }' "$work/trace" | paste -sd ' '
}

switch_calls() { update_calls 'pwrite64|fdatasync|close'; }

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
    expect_refused no_file
    [[ -p $terrain ]] || fail "the FIFO was replaced"
}

scenario_own_folder_unknown() {
    # Where the kernel cannot tell the program its own file name (here with
    # an empty file system over /proc, in a mount namespace of its own), it
    # has no terrain file: it says so, offers nothing, and touches no file,
    # least of all the working directory's, which may be another
    # installation's.
    install_host
    mkdir -p "$elsewhere/terrains"
    cp "$work/default.lcf" "$elsewhere/terrains/qtv7eur.lcf"
    if ! unshare --mount sh -c 'mount -t tmpfs none /proc' 2>/dev/null; then
        echo "skipped: hiding /proc needs a mount namespace, which this user may not make"
        exit 77
    fi
    # shellcheck disable=SC2016 # expanded by the inner shell
    launcher=(unshare --mount sh -c 'mount -t tmpfs none /proc && exec "$@"' sh)
    # Without its own name the program has no class name to be found by
    # either: the dialog is found by its caption and size.
    # shellcheck disable=SC2317 # called by expect_refused
    dialog_refuses() { dialog_window; }
    expect_refused no_file
    file_holds default || fail "the program changed its own folder's terrain file"
    cmp -s "$elsewhere/terrains/qtv7eur.lcf" "$work/default.lcf" ||
        fail "the program changed the working directory's terrain file"
}

scenario_files_written() {
    # A whole run with a click, from a fresh home folder, creates no file and
    # opens none for writing but the terrain file, neither as root (whose
    # writes could reach /etc) nor as another user: each call that would,
    # made or only tried, fails the test.
    install_host
    chmod 755 "$work"
    local users=("$(id -un)")
    if ((EUID == 0)); then
        users+=(nobody)
    fi
    local user home as_user writes left
    for user in "${users[@]}"; do
        home="$work/home of $user"
        mkdir "$home"
        chown -R "$user" "$home" "$host"
        as_user=()
        [[ $user == "$(id -un)" ]] || as_user=(-u "$user")
        launcher=(env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME
            "HOME=$home" strace -f -qq "${as_user[@]}" -o "$work/trace"
            -e 'trace=%file,ftruncate,fallocate,fchmod,fchown,fsetxattr,fremovexattr')
        start_program
        if file_holds default; then
            expect default install
            click install
            expect new close
        else
            expect new restore
            click restore
            expect default close
        fi
        click close
        expect_exit
        writes=$(awk '
            /^[0-9]+ +(open|openat|openat2)\(/ && /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND/ &&
                !/qtv7eur\.lcf"/ { print; next }
            /^[0-9]+ +(creat|mkdir|mkdirat|mknod|mknodat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|unlink|unlinkat|rmdir|truncate|ftruncate|fallocate|chmod|fchmod|fchmodat|chown|fchown|lchown|fchownat|utime|utimes|utimensat|futimesat|setxattr|lsetxattr|fsetxattr|removexattr|lremovexattr|fremovexattr)\(/ {
                print
            }' "$work/trace")
        [[ -z "$writes" ]] || fail "run as $user, the program wrote elsewhere: $writes"
        left=$(find "$home" -mindepth 1)
        [[ -z "$left" ]] || fail "run as $user, the program left in its home folder: $left"
        echo "run as $user: nothing written but the terrain file"
    done
}

scenario_lock_and_lease() {
    # Around the writes and syncs of every platform's switch, Linux's own
    # calls on the terrain file: the lock and the write lease first, the 137
    # positions read, and the lease let go before the close.
    install_host
    trace_program
    run_one_switch
    local calls
    calls=$(update_calls 'flock|fcntl|pread64|pwrite64|fdatasync|close')
    [[ $calls == "flock 1 fcntl 1 pread64 137 write 136 sync 1 write 1 sync 1 fcntl 1 close 1" ]] ||
        fail "the switch made: $calls"
}

# The terrains folder on a drive of the program's own: ntfs-3g on a loop
# device (fuseblk, where a switch may write), mounted, with the default data
# on it, in a mount and PID namespace that the program is the first process
# of, so that the drive and its server end with the program. With
# "stopped", the drive's server is stopped before the program starts, as a
# FUSE server or a network drive that stops answering.
drive_launcher() {
    # shellcheck disable=SC2016 # expanded by the inner shell
    launcher=(unshare --mount --pid --fork --kill-child sh -c '
        mount --make-rprivate / && mount -t proc proc /proc &&
            mount -t ntfs-3g -o loop "$1" "$2" && cp "$3" "$2/qtv7eur.lcf" || exit 1
        if [ "$4" = stopped ]; then kill -STOP $(pgrep -P 1) || exit 1; fi
        shift 4
        exec "$@"' sh "$work/drive" "$host/terrains" "$work/default.lcf" "$1")
}

# The program itself, and its drive's server, by their numbers here.
drive_program() { pgrep -P "$program_pid" -x "$program_name" 2>/dev/null; }
drive_server() { pgrep -P "$(drive_program)"; }

# How many of the program's threads wait for the drive's server to answer.
stuck_looks() {
    local task count=0
    for task in "/proc/$(drive_program)/task/"*; do
        case $(cat "$task/wchan" 2>/dev/null) in
        request_wait_answer | fuse_*) count=$((count + 1)) ;;
        esac
    done
    echo "$count"
}
one_look_stuck() { (($(stuck_looks) == 1)); }
# Whether the program is down to its one thread: a look that the drive
# answered at last may still be reading, and until it ends the dialog
# starts no other.
no_look_runs() { (($(find "/proc/$(drive_program)/task" -mindepth 1 -maxdepth 1 | wc -l) == 1)); }

scenario_drive_stops_answering() {
    # A drive that stops answering (its server stopped) keeps a look waiting
    # in its open: the dialog shows, within about two seconds, that the
    # drive does not answer, offers neither switch and has the keys on
    # Close; Close ends the program while the look is still stuck. Coming
    # back to the dialog starts no second look while one is stuck; once the
    # drive answers again, it shows the file as it is.
    install_host
    rm "$terrain"
    truncate -s 16M "$work/drive"
    # shellcheck disable=SC2016 # expanded by the inner shell
    if ! mkntfs -F -Q -q "$work/drive" >"$work/why" 2>&1 ||
        ! unshare --mount --pid --fork --kill-child sh -c 'mount --make-rprivate / &&
            mount -t ntfs-3g -o loop "$1" "$2" && umount "$2"' sh "$work/drive" "$host/terrains" \
            >>"$work/why" 2>&1; then
        echo "skipped: ntfs-3g on a loop device, in a mount namespace, cannot be mounted here:"
        cat "$work/why"
        exit 77
    fi

    # The first process of a PID namespace takes from outside only the
    # signals it handles, and unshare none that ends it: a program left
    # running is killed.
    trap 'kill -KILL $(drive_program) 2>/dev/null || true; cleanup' EXIT
    drive_launcher stopped
    local started
    started=$(date +%s%N)
    start_program
    wait_for "the dialog to wait for input" dialog_shows
    local shown=$((($(date +%s%N) - started) / 1000000))
    echo "with the drive stopped, the dialog was shown after $shown ms"
    ((shown < 4000)) || fail "the dialog took $shown ms to show"
    one_look_stuck || fail "$(stuck_looks) looks wait for the drive, not one"
    # Neither switch is offered: a click on either would wait for the
    # drive, and the key after it would not be handled.
    click install
    click restore
    press space
    expect_exit
    echo "closed with a look stuck"

    drive_launcher answering
    start_program
    terrain="/proc/$(drive_program)/root$host/terrains/qtv7eur.lcf"
    expect default install
    kill -STOP "$(drive_server)"
    local activation
    for activation in first second; do
        open_other_window
        come_back_from_other_window
        wait_for "the dialog to wait for input after the $activation activation" dialog_shows
        one_look_stuck || fail "after the $activation activation, $(stuck_looks) looks wait"
    done
    click install
    click restore
    kill -CONT "$(drive_server)"
    wait_for "the stuck look to end" no_look_runs
    file_holds default || fail "a click while the drive did not answer switched the file"
    # Coming back looks afresh. On a loaded machine that look, at a drive
    # that has only just answered again, may itself outlast the limit, and
    # the dialog then still offers nothing: a few comings back at most.
    local comings_back
    for comings_back in 1 2 3 4; do
        open_other_window
        come_back_from_other_window
        # Install lost the keys to Close when the drive stopped answering.
        expect default close
        click install
        local tries
        for ((tries = 0; tries < 30; ++tries)); do
            file_holds new && break 2
            sleep "$poll_interval"
        done
        ((comings_back < 4)) || fail "once the drive answered again, Install did not switch"
    done
    expect new close
    click close
    expect_exit
}

if [[ $scenario != no_display ]]; then
    DISPLAY=$(<"$display_file") || fail "no test display: run this through ctest"
    export DISPLAY
fi
run_scenario "$scenario"
