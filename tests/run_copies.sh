#!/usr/bin/env bash
# run_copies.sh COUNT COMMAND [ARGUMENT...]: runs COUNT copies of COMMAND side
# by side, and fails, printing what it printed, if any copy fails.
set -euo pipefail
count=$1
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pids=()
for ((copy = 1; copy <= count; ++copy)); do
    "$@" >"$out/$copy" 2>&1 &
    pids+=($!)
done
failed=0
for copy in "${!pids[@]}"; do
    if ! wait "${pids[$copy]}"; then
        echo "copy $((copy + 1)) of $count failed:"
        cat "$out/$((copy + 1))"
        failed=1
    fi
done
exit "$failed"
