#!/usr/bin/env bash
# run.sh BUILD OUT: every benchmark against its floor, in one run, written as
# one table to OUT/results.md, each ratio beside its goal. Fails when a ratio
# is over its goal, after writing the table, which says which. Start-up is
# measured on a private virtual X display (tools/with-xvfb.sh).
set -euo pipefail

# The goals: the most each figure may be, as a ratio to its floor. Each
# benchmark's row is matched by the start of its name; every row with a ratio
# must have a goal, and every goal its row. A row without a ratio is a figure
# of its own, shown as it is.
goals=(
    "A switch|1.10"
    "Start-up to the mapped window|1.10"
    "Start-up to the mapped window under wine|1.10"
    "Peak resident memory|1.05"
)

build=$1 out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The switch benchmark makes its terrain file in the temporary folder: this
# run's own.
TMPDIR=$work "$build/bench/switch_bench" "$work/switch.md" --benchmark_color=false \
    --benchmark_enable_random_interleaving=true

# The program, beside a terrain file, as a user installs it. Start-ups vary
# widely (the peak memory by 200 KiB either way, half of that with the
# address layout each start is given), so each figure is the median of many.
startups=51
mkdir -p "$work/host"
cp "$build/vantrel" "$work/host/vantrel"
"$build/tools/make_terrain" "$work/host/terrains/qtv7eur.lcf"
"$(dirname "$0")/../tools/with-xvfb.sh" \
    "$build/bench/startup_bench" "$startups" "$work/startup.md" "$work/host/vantrel" "$build/bench/bare_dialog"

# The Windows program likewise, under Wine, against a bare Win32 window with
# the same manifest, when the Windows build (WIN32_BUILD) is there; both in
# one Wine session, whose server and desktop stay up between the runs.
if [[ -n ${WIN32_BUILD:-} ]]; then
    mkdir -p "$work/windows-host"
    cp "$WIN32_BUILD/Vantrel.exe" "$work/windows-host/Vantrel.exe"
    cp "$work/host/terrains" -r "$work/windows-host/"
    "$(dirname "$0")/../tools/wine-session.sh" "$build/bench/startup_bench" "$startups" \
        "$work/startup-wine.md" "$work/windows-host/Vantrel.exe" "$WIN32_BUILD/bench/bare_window.exe" wine
else
    touch "$work/startup-wine.md"
fi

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

# Each measured row with its goal, "over goal" beside a ratio above it.
missed=0 judged=""
declare -A unused
for entry in "${goals[@]}"; do
    unused[${entry%%|*}]=1
done
while IFS='|' read -r _ what ours floor ratio _; do
    what=${what# } what=${what% } ratio=${ratio# } ratio=${ratio% }
    if [[ -z $ratio ]]; then
        judged+="| $what |$ours|$floor| | |"$'\n'
        continue
    fi
    goal=""
    for entry in "${goals[@]}"; do
        if [[ $what == "${entry%%|*}"* ]]; then
            goal=${entry#*|}
            unset "unused[${entry%%|*}]"
        fi
    done
    if [[ -z $goal ]]; then
        echo "run.sh: no goal for \"$what\"" >&2
        exit 1
    fi
    if awk -v ratio="$ratio" -v goal="$goal" 'BEGIN { exit !(ratio > goal) }'; then
        ratio+=" over goal"
        missed=1
    fi
    judged+="| $what |$ours|$floor| $ratio | $goal |"$'\n'
done < <(cat "$work/switch.md" "$work/startup.md" "$work/startup-wine.md")
if ((${#unused[@]})); then
    echo "run.sh: no figure for the goal of: ${!unused[*]}" >&2
    exit 1
fi

{
    echo "| What | Vantrel | Floor | Ratio | Goal |"
    echo "|---|---:|---:|---:|---:|"
    printf '%s' "$judged" "$sizes"
} >"$out/results.md"
echo
cat "$out/results.md"
if ((missed)); then
    echo "run.sh: a figure is over its goal" >&2
    exit 1
fi
