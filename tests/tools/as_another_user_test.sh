#!/usr/bin/env bash
# tests/linux/as_another_user.sh runs a program as nobody also where nobody
# may not enter the program's folder, as in a checkout below a private folder
# (mktemp -d, root's home): a small program and a file it reads beside
# itself, below a folder of mode 0700, run as nobody, read that file from the
# folder the script names, and write in a temporary folder of their own.
set -euo pipefail
script=$(cd "$(dirname "$0")/../linux" && pwd)/as_another_user.sh
if ((EUID != 0)); then
    echo "skipped: not run as root, so the script runs nothing as another user"
    exit 77
fi
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
chmod 700 "$private"
build="$private/checkout/build/tests"
mkdir -p "$build"
cat >"$build/probe" <<'PROBE'
#!/usr/bin/env bash
set -eu
echo "user $(id -u)"
echo "beside: $(<"$VANTREL_TEST_PROGRAM_DIR/beside.txt")"
echo written >"$TMPDIR/scratch" && echo "temporary folder: $(<"$TMPDIR/scratch")"
PROBE
chmod 755 "$build/probe"
echo "read beside the program" >"$build/beside.txt"

status=0
out=$("$script" "$build/probe" "$build/beside.txt" 2>&1) || status=$?
expected=$'user 65534\nbeside: read beside the program\ntemporary folder: written'
if ((status != 0)) || [[ $out != "$expected" ]]; then
    echo "FAIL: as_another_user.sh on a program below a private folder: status $status, output:"
    echo "$out"
    exit 1
fi
echo "as_another_user.sh: the program below a private folder ran as nobody"
