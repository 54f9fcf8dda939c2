#!/usr/bin/env bash
# run-tests.sh JOBS: the tests of the three build trees (build/linux,
# build/sanitize, build/win32, the Windows ones in a Wine session), run side
# by side, each ctest JOBS at a time: most of the Windows tests' time is
# Wine's waiting, not the cores'. Each run's report goes to
# build/NAME-tests.log and is printed whole once that run is done, in this
# order. Fails if any run failed.
set -euo pipefail
jobs=${1:?usage: run-tests.sh JOBS}
cd "$(dirname "$0")/.."

names=(linux sanitize win32)
declare -A pids
run() {
    local name=$1
    shift
    "$@" >"build/$name-tests.log" 2>&1 &
    pids[$name]=$!
}
run linux ctest --test-dir build/linux --output-on-failure -j "$jobs"
run sanitize ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
run win32 tools/wine-session.sh ctest --test-dir build/win32 --output-on-failure -j "$jobs"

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
echo "run-tests: every test passed"
