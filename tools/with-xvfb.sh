#!/usr/bin/env bash
# with-xvfb.sh COMMAND [ARGUMENT...]: runs COMMAND on a private virtual X
# display, never on the user's own, and stops the display afterwards. Exits
# with COMMAND's exit status.
#
# Inside an outer with-xvfb.sh, COMMAND shares the outer display: Wine keeps
# its desktop on the display of the first program of a session, so every
# program of that session must be on it.
set -euo pipefail

if [[ -n ${VANTREL_XVFB_DISPLAY:-} ]]; then
    export DISPLAY=$VANTREL_XVFB_DISPLAY
    exec "$@"
fi

# Xvfb picks a free display number itself and writes it to -displayfd once
# it accepts connections.
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$ready" </dev/null \
    >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$ready"' EXIT

number=
for ((tries = 0; tries < 100; ++tries)); do
    if read -r number <"$ready" && [[ -n $number ]]; then
        break
    fi
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "with-xvfb: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
done
if [[ -z $number ]]; then
    echo "with-xvfb: Xvfb gave no display within 10 seconds" >&2
    exit 1
fi

export DISPLAY=:$number
export VANTREL_XVFB_DISPLAY=$DISPLAY
status=0
"$@" || status=$?
exit "$status"
