#!/usr/bin/env bash
# run-tests.sh JOBS [NAME...]: the tests of the build trees build/NAME (linux,
# sanitize, win32, the Windows ones in a Wine session; all three when none is
# named), run side by side, each ctest JOBS at a time: most of the Windows
# tests' time is Wine's waiting, not the cores'. make test runs each build's
# as soon as that build is done. Each run's report goes to
# build/NAME-tests.log and is printed whole once that run is done, in the
# order named. Fails if any run failed.
set -euo pipefail
jobs=${1:?usage: run-tests.sh JOBS [linux|sanitize|win32]...}
shift
cd "$(dirname "$0")/.."

names=("$@")
((${#names[@]})) || names=(linux sanitize win32)
declare -A pids
for name in "${names[@]}"; do
    case $name in
    linux | sanitize) run=(ctest --test-dir "build/$name" --output-on-failure -j "$jobs") ;;
    win32) run=(tools/wine-session.sh ctest --test-dir build/win32 --output-on-failure -j "$jobs") ;;
    *)
        echo "run-tests: no build tree $name: linux, sanitize or win32" >&2
        exit 2
        ;;
    esac
    "${run[@]}" >"build/$name-tests.log" 2>&1 &
    pids[$name]=$!
done

failed=()
for name in "${names[@]}"; do
    status=0
    wait "${pids[$name]}" || status=$?
    echo "== the tests of build/$name"
    cat "build/$name-tests.log"
    ((status == 0)) || failed+=("build/$name")
done
if ((${#failed[@]})); then
    echo "run-tests: failed: ${failed[*]}" >&2
    exit 1
fi
echo "run-tests: every test of ${names[*]/#/build/} passed"
