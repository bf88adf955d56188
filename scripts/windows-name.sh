#!/bin/bash
# windows-name.sh PATH: the Windows name that Wine gives a Linux path, in the
# project's Wine prefix (scripts/wine-env.sh); it fails, saying so, when Wine's
# winepath gives none.
set -euo pipefail
if ! name=$("$(dirname "$0")/wine-run.sh" winepath.exe -w "$(realpath -m "$1")" | tr -d '\r') || [ -z "$name" ]; then
    echo "windows-name.sh: Wine's winepath could not give the Windows name of $1" >&2
    exit 1
fi
printf '%s\n' "$name"
