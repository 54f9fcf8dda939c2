#!/usr/bin/env bash
# test_display.sh start|stop DIR: the virtual X display that the GUI tests
# run on, so that they never touch the developer's own. CTest runs "start"
# before the first test that needs it and "stop" after the last; DIR holds
# the display's name (DIR/display) and its processes' ids.
#
# Xvfb picks a free display number itself. A watchdog ends it when the CTest
# run that started it ends without "stop" (interrupted, say).
set -euo pipefail

action=${1:?usage: test_display.sh start|stop DIR}
dir=${2:?usage: test_display.sh start|stop DIR}

# True while a process runs; one that has ended but that its new parent
# (the start script is gone) has not reaped yet does not.
running() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z ]]
}

# Asks the process whose id a file holds to end, if it is still the program
# named, and prints its id.
terminate() {
    local file=$1 program=$2 pid
    [[ -f "$file" ]] || return 0
    pid=$(<"$file")
    rm -f "$file"
    [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == "$program" ]] || return 0
    kill "$pid" 2>/dev/null && echo "$pid"
}

# Waits for a process to be gone, reaped too, for five seconds at most.
await_gone() {
    for _ in $(seq 50); do
        [[ -e "/proc/$1" ]] || return 0
        sleep 0.1
    done
    if running "$1"; then
        kill -KILL "$1" 2>/dev/null || true
    fi
}

stop() {
    local pid
    for pid in $(terminate "$dir/watchdog.pid" bash) $(terminate "$dir/xvfb.pid" Xvfb); do
        await_gone "$pid"
    done
    rm -f "$dir/display" "$dir/number"
}

start() {
    stop # what an earlier run may have left
    mkdir -p "$dir"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$dir/number" </dev/null >"$dir/xvfb.log" 2>&1 &
    local xvfb=$!
    echo "$xvfb" >"$dir/xvfb.pid"

    local owner=$PPID
    (
        while kill -0 "$owner" 2>/dev/null && kill -0 "$xvfb" 2>/dev/null; do
            sleep 1
        done
        kill "$xvfb" 2>/dev/null || true
    ) </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/watchdog.pid"

    # Xvfb writes the number once it accepts clients.
    for _ in $(seq 100); do
        if [[ -s "$dir/number" ]]; then
            echo ":$(tr -d '[:space:]' <"$dir/number")" >"$dir/display"
            echo "test display $(<"$dir/display") is up"
            return 0
        fi
        if ! kill -0 "$xvfb" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    stop
    return 1
}

case "$action" in
start) start ;;
stop) stop ;;
*)
    echo "usage: test_display.sh start|stop DIR" >&2
    exit 2
    ;;
esac
