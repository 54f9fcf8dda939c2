#!/usr/bin/env bash
# run.sh BUILD OUT: every benchmark against its floor, in one run, written as
# one table to OUT/results.md. Start-up is measured on a virtual X display
# of its own, started and stopped here.
set -euo pipefail

build=$1 out=$2
mkdir -p "$out"
work=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/switch_bench" "$work/switch.md" --benchmark_color=false

# The program, beside a terrain file, as a user installs it.
mkdir -p "$work/host"
cp "$build/vantrel" "$work/host/vantrel"
"$build/tools/make_terrain" "$work/host/terrains/qtv7eur.lcf"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")" \
    "$build/bench/startup_bench" 25 "$work/startup.md" "$work/host/vantrel" "$build/bench/bare_dialog"

# Sizes of the release programs, stripped as they ship.
sizes=""
for archive in "$build"/packaging/vantrel-*.tar.gz "${WIN32_ARCHIVE:-}"; do
    [[ -f "$archive" ]] || continue
    mkdir -p "$work/unpacked"
    case "$archive" in
    *.zip) (cd "$work/unpacked" && cmake -E tar xf "$archive") ;;
    *) tar -xzf "$archive" -C "$work/unpacked" ;;
    esac
done
for program in "$work"/unpacked/*/vantrel "$work"/unpacked/*/Vantrel.exe; do
    [[ -f "$program" ]] || continue
    sizes+="| Release program $(basename "$program") | $(($(stat -c %s "$program") / 1024)) KiB | | | |"$'\n'
done

{
    echo "| What | Vantrel | Floor | Ratio | Goal |"
    echo "|---|---:|---:|---:|---:|"
    cat "$work/switch.md" "$work/startup.md"
    printf '%s' "$sizes"
} >"$out/results.md"
echo
cat "$out/results.md"
