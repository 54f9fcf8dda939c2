#!/usr/bin/env bash
# How tools/wine-run.sh passes a program's end on: every status, a program's
# fault and Wine's own segmentation fault included, is passed on as it is,
# after one run; none is run again, as a retry would hide a real crash. With
# --copy the program runs from a copy in a folder of its own.
#
# A stand-in for wine, on the PATH of a copy of the scripts, ends each run as
# the case says and counts the runs; the copy keeps its prefix in a folder of
# its own, so the project's prefix is never touched.
set -euo pipefail
scripts=$(cd "$(dirname "$0")/../../tools" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tools" "$work/bin" "$work/build/wine-prefix"
cp "$scripts/wine-run.sh" "$scripts/wine-env.sh" "$work/tools/"
echo "wine-stand-in" >"$work/build/wine-prefix/.vantrel-ready"

# wine PROGRAM: ends its N-th run as the N-th word of $WINE_ENDINGS says,
# "segv" by a segmentation fault, a number by exiting with it, and says
# which folder the program was in.
cat >"$work/bin/wine" <<'FAKE'
#!/usr/bin/env bash
if [[ $1 == --version ]]; then
    echo "wine-stand-in"
    exit 0
fi
runs=$(($(cat "$WINE_RUNS" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$WINE_RUNS"
read -r -a endings <<<"$WINE_ENDINGS"
ending=${endings[runs - 1]}
echo "run $runs of $(basename "$1") in $(dirname "$1")"
if [[ $ending == segv ]]; then
    kill -SEGV $$
fi
exit "$ending"
FAKE
chmod +x "$work/bin/wine"

failures=0
mkdir "$work/built"
touch "$work/built/program.exe"
# endings of the runs | status wine-run.sh must exit with | runs it must make
while read -r endings status runs; do
    export WINE_ENDINGS=${endings//,/ } WINE_RUNS=$work/runs
    rm -f "$WINE_RUNS"
    got_status=0
    out=$(PATH=$work/bin:$PATH "$work/tools/wine-run.sh" "$work/built/program.exe" 2>/dev/null) ||
        got_status=$?
    got_runs=$(cat "$WINE_RUNS")
    last_line=${out##*$'\n'}
    if [[ $got_status != "$status" || $got_runs != "$runs" ||
        $last_line != "run $runs of program.exe in $work/built" ]]; then
        echo "FAIL endings $endings: status $got_status (want $status)," \
            "runs $got_runs (want $runs), output ending '$last_line'"
        failures=$((failures + 1))
    fi
done <<'CASES'
0 0 1
3 3 1
5 5 1
segv 139 1
segv,0 139 1
CASES

# A run from a copy is in a folder of its own, which is gone afterwards.
export WINE_ENDINGS=0 WINE_RUNS=$work/runs
rm -f "$WINE_RUNS"
out=$(PATH=$work/bin:$PATH "$work/tools/wine-run.sh" --copy "$work/built/program.exe" 2>/dev/null)
folder=${out##* in }
if [[ $out != "run 1 of program.exe in "* || $folder == "$work/built" || -e $folder ]]; then
    echo "FAIL --copy: the run said '$out'"
    failures=$((failures + 1))
fi
if ((failures > 0)); then
    exit 1
fi
echo "wine-run.sh: every case passed"
