#!/usr/bin/env bash
# end_to_end_test.sh SCENARIO PROGRAM MAKE_TERRAIN PRINT_LAYOUT REQUEST_CLOSE DISPLAY_FILE
#                    [VERSION [SLOW_SYNC [KEEP_FROM_READING [MAKE_CANNOT_WRITE]]]]
#
# The Linux program as a user meets it, on the test display that CTest
# starts: the scenarios every program goes through (tests/end_to_end/), and
# nine of its own, no_display, fifo, files_written, lock_and_lease,
# own_folder_unknown, drive_stops_answering, drive_stops_answering_in_a_switch,
# quiet_drive_stops_answering and read_lease_after_showing.
# VERSION is the project's, which --version prints; the scenarios of a
# switch held up (queued_click, queued_keys, switch_waits_for_the_drive)
# load the library SLOW_SYNC into the program, which holds its syncs up;
# KEEP_FROM_READING leases the terrain file, as another copy's switch does;
# MAKE_CANNOT_WRITE keeps it from every switch in the ways it lists.
#
# The dialog is read as a screen reader reads it, through AT-SPI: the test
# has a session bus of its own with the desktop's accessibility bus on, which
# the program reaches once its window is mapped, and a reader on it
# (accessibility_reader.py); the display shows which windows the program has.
set -euo pipefail

scenario=$1 program=$2 make_terrain=$3 print_layout=$4 request_close=$5 display_file=$6
version=${7:-} slow_sync=${8:-} keep_from_reading=${9:-} make_cannot_write=${10:-}
program_name=vantrel
terrain_name=terrains/qtv7eur.lcf
texts_folder=vantrel-texts
# shellcheck disable=SC2034 # command_line.sh reads it
copies_at_once=40
# shellcheck disable=SC2034 # command_line.sh reads it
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
# The program keeps none of the reader's pipes open.
launch_program() {
    (cd "$elsewhere" && exec "${launcher[@]}" "$host/$program_name" "${arguments[@]}" \
        </dev/null >"$work/out" 2>"$work/errors" {to_reader}>&- {from_reader}<&-) &
    program_pid=$!
}

run_quietly() {
    quiet_status=0
    (cd "$elsewhere" && exec env -u DISPLAY timeout "$timeout_seconds" "${launcher[@]}" \
        "$host/$program_name" "$@" </dev/null >"${quiet_out:-$work/out}" 2>"$work/errors" \
        {to_reader}>&- {from_reader}<&-) || quiet_status=$?
}

shown_path() { echo "$1"; }
# In the case it has on the disk.
found_path() { echo "$1"; }

# No write permission bit: the program leaves the file alone even as root,
# who may write it.
make_read_only() { chmod a-w "$terrain"; }
make_writable() { chmod u+w "$terrain"; }

# The reader, in a session bus of the test's own that it turns the
# accessibility bus on in; every program the test starts is on that bus.
start_reader() {
    mkfifo "$work/to_reader" "$work/from_reader"
    dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/accessibility_reader.py" \
        <"$work/to_reader" >"$work/from_reader" 2>"$work/reader_errors" &
    reader_pid=$!
    exec {to_reader}>"$work/to_reader" {from_reader}<"$work/from_reader"
    local word address
    read -r -t "$timeout_seconds" -u "$from_reader" word address ||
        fail "the accessibility reader did not start: $(cat "$work/reader_errors")"
    [[ $word == bus ]] || fail "no accessibility bus to read the dialog on: $address"
    export DBUS_SESSION_BUS_ADDRESS=$address
}

# The reader ends with its input, and its buses with it.
platform_cleanup() {
    [[ -n ${reader_pid:-} ]] || return 0
    exec {to_reader}>&- {from_reader}<&-
    wait_for_quietly program_ended_by_pid "$reader_pid" || kill "$reader_pid" 2>/dev/null || true
}
program_ended_by_pid() { ! kill -0 "$1" 2>/dev/null; }

# The program's own process: started through a launcher, the launcher's child.
shown_program() {
    local pid
    pid=$(pgrep -P "$program_pid" -x "$program_name" 2>/dev/null | head -n 1) || true
    echo "${pid:-$program_pid}"
}

# The dialog's controls, then the program's other windows on the display.
# A program on the accessibility bus is read through it; one kept off it on
# purpose (read_by=pixels), from the dialog's pixels.
read_by=bus
read_dialog() {
    [[ -n $program_pid ]] || return 1
    if [[ $read_by == bus ]]; then
        controls_on_bus || return 1
    else
        controls_in_pixels
    fi
    local window others=0
    for window in $(xdotool search --all --onlyvisible --pid "$(shown_program)" 2>/dev/null); do
        [[ $window == "${dialog:-}" ]] || others=$((others + 1))
    done
    echo "other windows $others"
}

# Each request carries a number of its own, so that the answer to one that
# was given up on is not taken for this one's.
controls_on_bus() {
    local number="$BASHPID.${EPOCHREALTIME/./}" line controls=()
    echo "describe $number $(shown_program) Vantrel" >&"$to_reader"
    while read -r -t "$timeout_seconds" -u "$from_reader" line; do
        case $line in
        "end $number") break ;;
        "end "*) controls=() ;;
        *) controls+=("$line") ;;
        esac
    done
    [[ $line == "end $number" ]] || return 1
    ((${#controls[@]} == 0)) || printf '%s\n' "${controls[@]}"
}

# The dialog's pixels, as a digest: the same picture, the same digest.
dialog_picture() { import -window "$dialog" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }

# What the bus told of each picture of the dialog that remember_picture saw.
declare -A picture_controls=()
controls_in_pixels() {
    local picture
    picture=$(dialog_picture)
    [[ -z ${picture_controls[$picture]:-} ]] || echo "${picture_controls[$picture]}"
}

# The dialog's picture now, once it stays the same from one look to the
# next, beside what the bus tells of its controls: for a run without the bus
# to read the dialog by.
remember_picture() {
    local before picture
    picture=$(dialog_picture)
    until [[ $picture == "${before:-}" ]]; do
        before=$picture
        sleep "$poll_interval"
        picture=$(dialog_picture)
    done
    picture_controls[$picture]=$(controls_on_bus)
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

# The switch runs on a thread of its own: each thread is traced to a file of
# its own, "$work/trace.TID", so that no other thread's calls come between.
trace_program() {
    launcher=(strace -qq -ff -y -e 'trace=openat,openat2,flock,fcntl,pread64,pwrite64,fdatasync,close'
        -o "$work/trace")
}

# update_calls CALLS: the calls CALLS (a regular expression) on the
# descriptor of the update open, until it is closed. With -y every
# descriptor carries its file's name, also the one the open returns. The
# traces are read once: the next run's threads write theirs afresh.
update_calls() {
    local traces
    mapfile -t traces < <(grep -l 'qtv7eur\.lcf.*O_RDWR' "$work/trace".* 2>/dev/null)
    if ((${#traces[@]} > 0)); then
        awk -v calls="$1" '
            /qtv7eur\.lcf/ && /O_RDWR/ { split($0, result, "= "); fd = result[2] + 0; on = 1; next }
            on && $0 ~ "^(" calls ")\\(" fd "<" {
                name = substr($0, 1, index($0, "(") - 1)
                name = name == "pwrite64" ? "write" : name == "fdatasync" ? "sync" : name
                name = /F_SETLEASE/ ? "lease" : /F_SETSIG/ ? "break-signal" : name
                if (name == last) { count++ } else { if (last != "") print last, count; last = name; count = 1 }
                if (name == "close") { print last, count; exit }
            }' "${traces[@]}" | paste -sd ' '
    fi
    rm -f "$work/trace".*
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
    expect_refused "Cannot tell this program's folder"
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
    # The runs that are traced have no accessibility bus, so that what is
    # written is the program's alone: they read the dialog by its pixels,
    # told first by a run on the bus in each state that they meet.
    start_program
    expect default install
    remember_picture
    click install
    expect new close
    remember_picture
    press shift+Tab
    expect new restore
    remember_picture
    press space
    expect default close
    remember_picture
    click close
    expect_exit
    read_by=pixels
    local users=("$(id -un)")
    if ((EUID == 0)); then
        users+=(nobody)
    fi
    local user home as_user writes left from
    for user in "${users[@]}"; do
        home="$work/home of $user"
        mkdir "$home"
        chown -R "$user" "$home" "$host"
        as_user=()
        [[ $user == "$(id -un)" ]] || as_user=(-u "$user")
        launcher=(env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME
            -u DBUS_SESSION_BUS_ADDRESS "HOME=$home" strace -f -qq "${as_user[@]}" -o "$work/trace"
            -e 'trace=%file,ftruncate,fallocate,fchmod,fchown,fsetxattr,fremovexattr')
        # Told before the program starts, as reading the file while it looks
        # would be another program holding it.
        from=new
        file_holds default && from=default
        start_program
        if [[ $from == default ]]; then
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
    # calls on the terrain file: the lock, the signal that tells of a break
    # (SIGURG, which ends nothing) and the write lease first, the 137
    # positions read, and the lease let go before the close.
    install_host
    trace_program
    run_one_switch
    local calls
    calls=$(update_calls 'flock|fcntl|pread64|pwrite64|fdatasync|close')
    [[ $calls == "flock 1 break-signal 1 lease 1 pread64 137 write 136 sync 1 write 1 sync 1 lease 1 close 1" ]] ||
        fail "the switch made: $calls"
}

# The terrains folder on a drive of the program's own: ntfs-3g on a loop
# device (fuseblk, where a switch may write), mounted, with the default data
# on it, in a mount and PID namespace that the program is the first process
# of, so that the drive and its server end with the program; the kernel's
# count of what the drive has been asked is mounted there too (fusectl),
# where the system has not mounted it already.
# With "stopped", the drive's server is stopped before the program starts,
# as a FUSE server or a network drive that stops answering; with "kept",
# the drive keeps the terrain file that an earlier run left on it.
drive_launcher() {
    # shellcheck disable=SC2016 # expanded by the inner shell
    launcher=(unshare --mount --pid --fork --kill-child sh -c '
        mount --make-rprivate / && mount -t proc proc /proc &&
            { mountpoint -q /sys/fs/fuse/connections ||
                mount -t fusectl fusectl /sys/fs/fuse/connections; } &&
            mount -t ntfs-3g -o loop "$1" "$2" || exit 1
        if [ "$4" != kept ]; then cp "$3" "$2/qtv7eur.lcf" || exit 1; fi
        if [ "$4" = stopped ]; then kill -STOP $(pgrep -P 1) || exit 1; fi
        shift 4
        exec "$@"' sh "$work/drive" "$host/terrains" "$work/default.lcf" "$1")
}

# The program itself, and its drive's server, by their numbers here.
drive_program() { pgrep -P "$program_pid" -x "$program_name" 2>/dev/null; }
drive_server() { pgrep -P "$(drive_program)"; }

# How many requests the drive's server has been sent and not yet answered,
# as the kernel counts them for its connection, which fusectl names by the
# drive's device number (in the kernel's encoding of it). The number is
# taken from the program's mount table: a stat would wait for the server.
drive_requests() {
    local root major minor
    root="/proc/$(drive_program)"
    # Mount points are written with their spaces escaped (\040).
    IFS=: read -r major minor < <(at="${host// /\\040}/terrains" awk '$5 == ENVIRON["at"] { print $3 }' \
        "$root/mountinfo")
    cat "$root/root/sys/fs/fuse/connections/$(((major << 20) | minor))/waiting"
}
# A look waits for the drive: the drive holds what it was asked.
one_look_stuck() { (($(drive_requests) > 0)); }
# The drive has answered all it was asked: a look that it answered at last
# may still be reading, and until it ends the dialog starts no other.
drive_answered() { (($(drive_requests) == 0)); }
describe_looks() { echo "the drive holds $(drive_requests) requests"; }

# The host with its terrains folder on an empty drive for drive_launcher to
# mount, or the scenario skipped, saying why, where it cannot be mounted.
make_drive() {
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
}

scenario_drive_stops_answering() {
    # A drive that stops answering (its server stopped) keeps a look waiting
    # in its open: the dialog shows, within about two seconds, that the
    # drive does not answer, offers neither switch and has the keys on
    # Close; Close ends the program while the look is still stuck. Coming
    # back to the dialog starts no second look while one is stuck; once the
    # drive answers again, it shows the file as it is.
    make_drive
    drive_launcher stopped
    local started
    started=$(date +%s%N)
    start_program
    wait_for "the dialog to say that the drive does not answer" \
        dialog_refuses "Terrain file's drive does not answer"
    local shown=$((($(date +%s%N) - started) / 1000000))
    echo "with the drive stopped, the dialog said so after $shown ms"
    ((shown < 4000)) || fail "the dialog took $shown ms to say so"
    one_look_stuck || fail "not one look waits for the drive: $(describe_looks)"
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
        wait_for "the dialog to say that the drive does not answer after the $activation activation" \
            dialog_refuses "Terrain file's drive does not answer"
        one_look_stuck || fail "after the $activation activation: $(describe_looks)"
    done
    click install
    click restore
    kill -CONT "$(drive_server)"
    wait_for "the drive to answer the stuck look" drive_answered
    file_holds default || fail "a click while the drive did not answer switched the file"
    # Coming back looks afresh. On a loaded machine that look, at a drive
    # that has only just answered again, may itself outlast the limit, and
    # the dialog then still offers nothing: a few comings back at most.
    local comings_back
    for comings_back in 1 2 3 4; do
        open_other_window
        come_back_from_other_window
        # Install, offered again, has the keys again.
        wait_for_quietly dialog_shows default install && break
        ((comings_back < 4)) ||
            fail "once the drive answered again, the dialog offered no Install: $(describe_dialog)"
    done
    click install
    expect new close
    click close
    expect_exit
}

scenario_drive_stops_answering_in_a_switch() {
    # The drive stops answering (its server stopped) after the look, before
    # the click: the switch waits for it on its own thread. Within a few
    # seconds the dialog says that the switch waits for the drive, with
    # neither switch button enabled and the keys on Close; Close takes it
    # off the screen at once, and the program goes on waiting. Once the
    # drive answers, the switch returns and the program ends by itself; the
    # file on the drive holds the whole new data, or reads as an interrupted
    # switch that one more click completes.
    make_drive
    drive_launcher answering
    start_program
    terrain="/proc/$(drive_program)/root$host/terrains/qtv7eur.lcf"
    expect default install
    local server
    server=$(drive_server)
    kill -STOP "$server"
    click install
    local started=$SECONDS
    if ! wait_for_quietly dialog_refuses "Switching - the drive does not answer"; then
        describe_dialog >&2
        fail "the dialog does not say that the switch waits for the drive"
    fi
    echo "the dialog said that the switch waits after at most $((SECONDS - started)) s"
    (($(drive_requests) > 0)) || fail "the drive holds no request of the program's"
    click close
    wait_for "the dialog to leave the screen" dialog_gone
    ! program_ended || fail "the program ended before its switch returned"
    kill -CONT "$server"
    expect_exit
    echo "once the drive answered, the program ended by itself"

    # The file is read once the dialog shows it: a reader beside the
    # program's look would keep its lease out, and the look would say so.
    drive_launcher kept
    start_program
    terrain="/proc/$(drive_program)/root$host/terrains/qtv7eur.lcf"
    wait_for "the dialog to show the new data or an interrupted switch" new_or_mixed
    if dialog_shows mixed restore; then
        echo "the switch reads as interrupted; Install completes it"
        click install
        expect new close
    else
        file_holds new || fail "the dialog shows the new data, which the file does not hold"
    fi
    click close
    expect_exit
}
new_or_mixed() { dialog_shows new restore || dialog_shows mixed restore; }

# A read lease on the terrain file, as a file server's client or an indexer
# may take one, until "$work/let-lease" exists: "$work/lease" says
# "holding" once it is held, and "broken" if the kernel tells it that
# another process opens the file to write it.
hold_read_lease() {
    python3 -c 'import fcntl, os, signal, sys, time
F_SETLEASE = 1024
def broken(*_):
    with open(sys.argv[2], "a") as report:
        report.write("broken\n")
signal.signal(signal.SIGIO, broken)
held = os.open(sys.argv[1], os.O_RDONLY)
fcntl.fcntl(held, F_SETLEASE, fcntl.F_RDLCK)
with open(sys.argv[2], "a") as report:
    report.write("holding\n")
while not os.path.exists(sys.argv[3]):
    time.sleep(0.05)' "$terrain" "$work/lease" "$work/let-lease" &
    helper_pids+=($!)
    wait_for "the read lease to be held" grep -qx holding "$work/lease"
}

scenario_read_lease_after_showing() {
    # A program takes a read lease on the file after the dialog has looked:
    # the click finds it in the way, as the look would, and writes nothing,
    # without opening the file to write, which would break the lease.
    install_host
    start_program
    expect default install
    hold_read_lease
    click install
    wait_for "the dialog to say the file is in use" \
        dialog_refuses "Default installed - close the host to switch"
    file_holds default || fail "a file leased by another program was written"
    ! grep -qx broken "$work/lease" || fail "the click broke the other program's read lease"
    touch "$work/let-lease"
    click close
    expect_exit
}

scenario_quiet_drive_stops_answering() {
    # Each option on a drive that does not answer, its server stopped before
    # the program starts: the answer comes all the same once the look's
    # time is up, saying so, with the status of a file that cannot be read
    # now; no switch is tried, and --help, which looks at no file, answers. Each run's drive
    # ends with the program, its namespace's first process.
    make_drive
    shown_terrain=$terrain
    local text="Terrain file's drive does not answer" option started took
    drive_launcher stopped
    # A program that does not answer is ended with its namespace, the
    # stopped server among it, which unshare does once it is itself killed.
    launcher=(timeout -s KILL "$timeout_seconds" "${launcher[@]}")
    for option in --status --install --restore --help; do
        started=$(date +%s%N)
        run_quietly "$option"
        took=$((($(date +%s%N) - started) / 1000000))
        if [[ $option == --help ]]; then
            ((quiet_status == 0)) || fail "--help ended with $quiet_status"
            grep -q '^Options:' "$work/out" || fail "--help printed: $(<"$work/out")"
        else
            expect_answer unreadable "$text"
        fi
        echo "$option on a drive that does not answer: exit $quiet_status after $took ms"
    done
    # The same drive answering: what the answers above did not see.
    drive_launcher answering
    run_quietly --status
    expect_answer default "Currently Installed - Default Orlestan"
}

if [[ $scenario != no_display ]]; then
    DISPLAY=$(<"$display_file") || fail "no test display: run this through ctest"
    export DISPLAY
    start_reader
fi
run_scenario "$scenario"
