#!/bin/bash
# Creates the project's Wine prefix (PELORIN_WINEARCH: win32 or win64) once;
# safe to call from parallel tests.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.pelorin-ready" ] && exit 0

rm -rf "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver -w

# No window manager runs: unmanaged windows close at once. A crash fails the
# test instead of waiting on a dialog. The dialog's font face maps to a CJK font.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
for face in 宋体 SimSun 新宋体 NSimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Zen Hei' /f >/dev/null
done
# Debian's Wine does not find its own fonts (Marlett draws the caption buttons).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wineserver -w
touch "$WINEPREFIX/.pelorin-ready"
