#!/usr/bin/env bash
# wine-session.sh [--apart] COMMAND [ARGUMENT...]: runs COMMAND with one Wine
# server kept up for every Windows program it starts, instead of one started
# and stopped per program, and stops the server afterwards so that nothing is
# left running. Exits with COMMAND's exit status.
#
# The session runs on a private X display of its own: Wine puts its desktop on
# the display of the session's first program, whichever that is, and a
# desktop without a display lets no later program open a window. Inside a
# session, COMMAND simply runs in it. With --apart, it gets a session of its
# own all the same, on a display of its own, with a server and a lane of the
# prefix of its own (tools/wine-env.sh): programs that open windows would
# take each other's clicks, keys and focus on a shared desktop, so each test
# of theirs runs apart, and side by side with the others.
set -euo pipefail
if [[ ${1:-} == --apart ]]; then
    shift
    unset VANTREL_WINE_SESSION VANTREL_XVFB_DISPLAY
fi
if [[ -n ${VANTREL_WINE_SESSION:-} ]]; then
    exec "$@"
fi
if [[ -z ${VANTREL_XVFB_DISPLAY:-} ]]; then
    exec "$(dirname "$0")/with-xvfb.sh" "$0" "$@"
fi
# shellcheck source=tools/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
vantrel_prepare_wine_prefix
vantrel_take_wine_lane
# A server of a session that was killed may linger on the lane.
wineserver -w
wineserver -p >/dev/null
trap 'wineserver -k || true; wineserver -w' EXIT
export VANTREL_WINE_SESSION=$WINEPREFIX
"$@"
