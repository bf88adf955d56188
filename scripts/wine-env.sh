# Sourced: the environment of one of the project's own Wine prefixes, code page 936.
# PELORIN_WINEARCH picks it: win32 (the default, build/wineprefix) or win64
# (build/wineprefix64), where the 32-bit program runs under WoW64 as it does on
# most users' Windows.
pelorin_root=$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")/.." && pwd)
export WINEARCH="${PELORIN_WINEARCH:-win32}"
case "$WINEARCH" in
win32) export WINEPREFIX="${PELORIN_WINEPREFIX:-$pelorin_root/build/wineprefix}" ;;
win64) export WINEPREFIX="${PELORIN_WINEPREFIX:-$pelorin_root/build/wineprefix64}" ;;
*) echo "PELORIN_WINEARCH is win32 or win64, not $WINEARCH" >&2; return 1 ;;
esac
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Chinese (PRC) locale makes Wine's ANSI code page 936; PELORIN_LOCALE
# picks another, for the tests of a system whose code page is not 936.
export LANG="${PELORIN_LOCALE:-zh_CN.UTF-8}"
export LC_ALL="$LANG"
