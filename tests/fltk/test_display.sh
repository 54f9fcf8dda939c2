#!/usr/bin/env bash
# test_display.sh start|stop DIR: the virtual X display that the GUI tests
# run on, so that they never touch the developer's own. CTest runs "start"
# before the first test that needs it and "stop" after the last; DIR holds
# the display's name (DIR/display).
#
# The display is tools/with-xvfb.sh's, kept for as long as a keeper runs on
# it: until "stop" takes the display's name away, or until the CTest run
# that started it ends without "stop" (interrupted, say).
set -euo pipefail

action=${1:?usage: test_display.sh start|stop DIR}
dir=${2:?usage: test_display.sh start|stop DIR}
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

# True while a process runs; one that has ended but that its new parent
# (the start script is gone) has not reaped yet does not.
running() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n "$state" && "$state" != Z ]]
}

stop() {
    rm -f "$dir/display"
    [[ -f "$dir/keeper.pid" ]] || return 0
    local pid
    pid=$(<"$dir/keeper.pid")
    rm -f "$dir/keeper.pid"
    # The keeper sees its display's name gone within a second, and
    # with-xvfb.sh then stops the display.
    for _ in $(seq 50); do
        running "$pid" || return 0
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
}

start() {
    stop # what an earlier run may have left
    mkdir -p "$dir"
    local owner=$PPID
    # shellcheck disable=SC2016 # expanded by the keeper's shell
    "$tools/with-xvfb.sh" bash -c '
        echo "$DISPLAY" >"$1/display.new" && mv "$1/display.new" "$1/display"
        while [[ -e "$1/display" ]] && kill -0 "$2" 2>/dev/null; do
            sleep 1
        done' keeper "$dir" "$owner" </dev/null >"$dir/xvfb.log" 2>&1 &
    local keeper=$!
    echo "$keeper" >"$dir/keeper.pid"
    for _ in $(seq 100); do
        if [[ -s "$dir/display" ]]; then
            echo "test display $(<"$dir/display") is up"
            return 0
        fi
        running "$keeper" || break
        sleep 0.1
    done
    echo "the test display did not start:" >&2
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
