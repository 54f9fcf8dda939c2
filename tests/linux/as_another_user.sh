#!/usr/bin/env bash
# as_another_user.sh PROGRAM [FILE...]: runs a test program as nobody, with a
# temporary folder of nobody's own, when run as root: the file tests then meet
# the rules of an ordinary user (followed links, no lease on another's file,
# processes closed to it) as well as root's. Run as any other user, the tests
# meet those rules already, and this one is skipped.
#
# Nobody may not be able to enter the build tree: a checkout in a private
# folder (mktemp -d, root's home) is closed to other users. So the program,
# and the FILEs it reads beside itself, are copied into a folder of their own
# that nobody may enter, and run from there; VANTREL_TEST_PROGRAM_DIR names
# that folder to the program.
set -euo pipefail

if ((EUID != 0)); then
    echo "skipped: not run as root, so the tests already ran as a user"
    exit 77
fi
nobody=65534
# Below /tmp, not TMPDIR, which may itself be a private folder.
work=$(mktemp -d /tmp/vantrel-as-nobody.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/program" "$work/tmp"
for file in "$@"; do
    [[ -z $file ]] || cp "$file" "$work/program/"
done
chown "$nobody:$nobody" "$work/tmp"
program=$work/program/$(basename "$1")
cd "$work/tmp"
TMPDIR=$work/tmp VANTREL_TEST_PROGRAM_DIR=$work/program \
    setpriv --reuid=$nobody --regid=$nobody --clear-groups "$program"
