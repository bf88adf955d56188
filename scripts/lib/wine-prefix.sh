#!/bin/bash
# Creates the project's Wine prefix (PELORIN_WINEARCH: win32 or win64) once;
# safe to call from parallel tests.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

# Made already (the mark comes last): nothing to wait for. Every Wine program
# the tests start asks, so the answer is quick.
[ -f "$WINEPREFIX/.pelorin-ready" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.pelorin-ready" ] && exit 0

rm -rf "$WINEPREFIX"
# Where no 32-bit code runs, the 64-bit prefix's 32-bit half (SysWOW64) fails
# to set up, which no 64-bit program needs: what counts is the prefix's own.
log=$WINEPREFIX.log
"$PELORIN_WINE" wineboot.exe --init >"$log" 2>&1 || true
wineserver -w
if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
    cat "$log" >&2
    echo "wine-prefix.sh: wineboot failed to make the Wine prefix $WINEPREFIX (its output is above)" >&2
    exit 1
fi

# No window manager runs: unmanaged windows close at once. A crash fails the
# test instead of waiting on a dialog. The dialog's font face maps to a CJK font.
"$PELORIN_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
"$PELORIN_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
for face in 宋体 SimSun 新宋体 NSimSun; do
    "$PELORIN_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Zen Hei' /f >/dev/null
done
# Debian's Wine does not find its own fonts (Marlett draws the caption buttons).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wineserver -w
touch "$WINEPREFIX/.pelorin-ready"
