#!/bin/bash
# Creates the project's Wine prefix (PELORIN_WINEARCH: win32 or win64) once;
# safe to call from parallel tests. Another prefix of the architecture
# (PELORIN_WINEPREFIX) is made from its first one rather than by wineboot;
# with PELORIN_AS_USERS set, it is made like a Chinese user's Windows: no drive
# Z: (no Linux path reaches a program), and TEMP under a user folder whose name
# holds a blank and a Chinese character; TMP, which Windows asks first, names
# the same folder by its short (8.3) name, as on some machines.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"

# Made already for this Wine (the mark, which holds Wine's version, comes
# last), and a first prefix with its hives as made kept: nothing to wait for.
# Every Wine program the tests start asks, so the answer is quick.
mark=$("$PELORIN_WINE" --version)
ready() {
    [ "$(cat "$WINEPREFIX/.pelorin-ready" 2>/dev/null)" = "$mark" ] &&
        { [ "$WINEPREFIX" != "$pelorin_first_prefix" ] || [ -d "$WINEPREFIX/.pelorin-hives-as-made" ]; }
}
ready && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
ready && exit 0
rm -rf "$WINEPREFIX"

# The settings go in one program after another while a server started for them
# stays (wineserver -p). Debian's wineserver wrapper starts every other server
# with -p0: it begins to shut down as its last program ends, and a program that
# connects just then (the next one) may die with "wine client error:0: recvmsg:
# Connection reset by peer". wineserver -k ends it, saving the registry; the
# trap, also where a setting fails.
keep_server() {
    wineserver -p </dev/null >/dev/null 2>&1
    trap 'wineserver -k 2>/dev/null || true' EXIT
}
end_server() {
    wineserver -k
    wineserver -w
    trap - EXIT
}

if [ "$WINEPREFIX" != "$pelorin_first_prefix" ]; then
    first=$pelorin_first_prefix
    env -u PELORIN_WINEPREFIX -u PELORIN_AS_USERS "$0"
    # A copy that shares the first's files where Wine never writes them: its
    # programs and libraries, the bulk, which it writes only when it updates a
    # prefix for a new version of itself, and then both are made anew (the
    # mark). Its own are what Wine writes: the registry (each hive saved to a
    # new file, renamed over the old), the marks and links beside it, the users'
    # folders and the .ini files. Its own folder makes its own Wine server. The
    # users' folders are copied without what their Temp folders hold, which the
    # tests of another lane write and remove meanwhile.
    mkdir -p "$WINEPREFIX/drive_c"
    find "$first" -mindepth 1 -maxdepth 1 ! -name drive_c ! -name .pelorin-ready -exec cp -a {} "$WINEPREFIX/" \;
    # Its registry as the first's was made, before any program of the tests
    # wrote to it: nothing an earlier Pelorin wrote is there to begin with.
    cp -a "$first/.pelorin-hives-as-made/." "$WINEPREFIX/"
    find "$first/drive_c" -mindepth 1 -maxdepth 1 ! -name users -exec cp -al {} "$WINEPREFIX/drive_c/" \;
    tar -C "$first/drive_c" --exclude='users/*/Temp/*' --exclude='users/*/AppData/Local/Temp/*' -cf - users |
        tar -C "$WINEPREFIX/drive_c" -xf -
    (cd "$first/drive_c" && find . -name '*.ini' -type f -exec cp -a --remove-destination {} "$WINEPREFIX/drive_c/{}" \;)
    if [ -n "${PELORIN_AS_USERS:-}" ]; then
        rm "$WINEPREFIX/dosdevices/z:"
        user='Wang Fang 王'
        mkdir -p "$WINEPREFIX/drive_c/users/$user/AppData/Local/Temp"
        temp="C:\\users\\$user\\AppData\\Local\\Temp"
        keep_server
        short=$("$PELORIN_WINE" winepath -s "$temp")
        "$PELORIN_WINE" reg add 'HKCU\Environment' /v TEMP /d "$temp" /f >/dev/null
        "$PELORIN_WINE" reg add 'HKCU\Environment' /v TMP /d "$short" /f >/dev/null
        end_server
    fi
    echo "$mark" >"$WINEPREFIX/.pelorin-ready"
    exit 0
fi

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
keep_server
"$PELORIN_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
"$PELORIN_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
for face in 宋体 SimSun 新宋体 NSimSun; do
    "$PELORIN_WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d 'WenQuanYi Zen Hei' /f >/dev/null
done
# Debian's Wine does not find its own fonts (Marlett draws the caption buttons).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
end_server
mkdir "$WINEPREFIX/.pelorin-hives-as-made"
cp -a "$WINEPREFIX"/*.reg "$WINEPREFIX/.pelorin-hives-as-made/"
echo "$mark" >"$WINEPREFIX/.pelorin-ready"
