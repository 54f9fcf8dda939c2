#!/usr/bin/env bash
# wine-session.sh COMMAND [ARGUMENT...]: runs COMMAND with one Wine server kept
# up for every Windows program it starts, instead of one started and stopped
# per program, and stops the server afterwards so that nothing is left running.
# Exits with COMMAND's exit status.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
vantrel_prepare_wine_prefix
# A server may still linger after the last program, or serve another session
# on this prefix; only one can run, so this one waits for it to end.
wineserver -w
wineserver -p >/dev/null
trap 'wineserver -k || true; wineserver -w' EXIT
"$@"
