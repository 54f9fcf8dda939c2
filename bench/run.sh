#!/usr/bin/env bash
# run.sh BUILD OUT: every benchmark against its floor, in one run, written as
# one table to OUT/results.md. Start-up is measured on a private virtual X
# display (tools/with-xvfb.sh).
set -euo pipefail

build=$1 out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The switch benchmark makes its terrain file in the temporary folder: this
# run's own.
TMPDIR=$work "$build/bench/switch_bench" "$work/switch.md" --benchmark_color=false

# The program, beside a terrain file, as a user installs it.
mkdir -p "$work/host"
cp "$build/vantrel" "$work/host/vantrel"
"$build/tools/make_terrain" "$work/host/terrains/qtv7eur.lcf"
"$(dirname "$0")/../tools/with-xvfb.sh" \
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
