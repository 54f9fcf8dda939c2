#!/usr/bin/env bash
# manual_page.sh OUTPUT PROGRAM SOURCE HELP2MAN: writes OUTPUT, the manual
# page that HELP2MAN makes of PROGRAM's --help and --version. Its date is the month of
# SOURCE's last commit (or of SOURCE_DATE_EPOCH, when it is set), in English,
# so that every build of a commit writes the same page.
set -euo pipefail

output=$1 program=$2 source=$3 help2man=$4
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || {
        echo "manual_page.sh: $source is no git checkout: set SOURCE_DATE_EPOCH" >&2
        exit 1
    }
fi
export SOURCE_DATE_EPOCH
LC_ALL=C TZ=UTC0 "$help2man" --no-info \
    --name "switch the Orlestan terrain data of a host's terrain file" \
    --output "$output.new" "$program"
mv "$output.new" "$output"
