#!/usr/bin/env bash
# wine-session.sh COMMAND [ARGUMENT...]: runs COMMAND with one Wine server kept
# up for every Windows program it starts, instead of one started and stopped
# per program, and stops the server afterwards so that nothing is left running.
# Exits with COMMAND's exit status.
#
# The session runs on a private X display of its own: Wine puts its desktop on
# the display of the session's first program, whichever that is, and a
# desktop without a display lets no later program open a window. Inside a
# session, COMMAND simply runs in it.
set -euo pipefail
if [[ -n ${VANTREL_WINE_SESSION:-} ]]; then
    exec "$@"
fi
if [[ -z ${VANTREL_XVFB_DISPLAY:-} ]]; then
    exec "$(dirname "$0")/with-xvfb.sh" "$0" "$@"
fi
# shellcheck source=tools/wine-env.sh
source "$(dirname "$0")/wine-env.sh"
vantrel_prepare_wine_prefix
# A server may still linger after the last program, or serve another session
# on this prefix; only one can run, so this one waits for it to end.
wineserver -w
wineserver -p >/dev/null
trap 'wineserver -k || true; wineserver -w' EXIT
export VANTREL_WINE_SESSION=$WINEPREFIX
"$@"
