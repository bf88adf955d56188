#!/bin/bash
# Makes the archive users download: builds both Pelorin.exe, as run.sh does,
# then writes build/release/Pelorin-VERSION.zip and its SHA-256 beside it
# (scripts/lib/release.py). The last line printed is the archive's path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" || { echo "release.sh: installing what the build needs failed" >&2; exit 1; }
mkdir -p "$root/build/release"
. "$root/scripts/lib/build-preset.sh"
for preset in windows windows64; do
    build_preset $preset "$root/build/release/build-$preset.log" Pelorin
done
exec /usr/bin/python3 "$root/scripts/lib/release.py" "$root/build/windows/Pelorin.exe" \
    "$root/build/windows64/Pelorin.exe" "$root/build/release"
