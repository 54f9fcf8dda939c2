#!/usr/bin/env bash
# as_another_user.sh PROGRAM: runs a test program as nobody, with a temporary
# folder of nobody's own, when run as root: the file tests then meet the
# rules of an ordinary user (followed links, no lease on another's file,
# processes closed to it) as well as root's. Run as any other user, the tests
# meet those rules already, and this one is skipped.
set -euo pipefail

if ((EUID != 0)); then
    echo "skipped: not run as root, so the tests already ran as a user"
    exit 77
fi
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chown 65534:65534 "$work"
cd "$work"
TMPDIR=$work setpriv --reuid=65534 --regid=65534 --clear-groups "$program"
