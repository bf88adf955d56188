#!/bin/bash
# windows-name.sh PATH...: the Windows name that Wine gives each Linux path, one
# per line, in the project's Wine prefix (scripts/lib/wine-env.sh), from one start
# of Wine's winepath; it fails, saying so, when winepath gives no name for one.
set -euo pipefail
paths=()
for path in "$@"; do
    paths+=("$(realpath -m "$path")")
done
names=$("$(dirname "$0")/wine-run.sh" winepath.exe -w "${paths[@]}" | tr -d '\r') || names=
if [ $# -eq 0 ] || [ "$(printf '%s\n' "$names" | grep -c .)" -ne $# ]; then
    echo "windows-name.sh: Wine's winepath could not give the Windows name of $*" >&2
    exit 1
fi
printf '%s\n' "$names"
