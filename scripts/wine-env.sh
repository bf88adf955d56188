# Sourced: the environment of the project's own Wine prefix (32-bit, code page 936).
pelorin_root=$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")/.." && pwd)
export WINEPREFIX="${PELORIN_WINEPREFIX:-$pelorin_root/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Chinese (PRC) locale makes Wine's ANSI code page 936.
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
