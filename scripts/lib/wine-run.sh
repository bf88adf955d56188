#!/bin/bash
# Runs a Windows program in the project's Wine prefix (the cross build's test emulator).
set -euo pipefail
here=$(dirname "$0")
. "$here/wine-env.sh"
"$here/wine-prefix.sh"
exec "$PELORIN_WINE" "$@"
