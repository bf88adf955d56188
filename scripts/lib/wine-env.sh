# shellcheck shell=bash
# Sourced: the environment of one of the project's own Wine prefixes, code page 936.
# PELORIN_WINEARCH picks it: win32 (build/wineprefix) or win64
# (build/wineprefix64), where the 32-bit program runs under WoW64 as it does on
# most users' Windows; PELORIN_WINEPREFIX names another prefix of that
# architecture. The default is win32, or win64 on a host that runs no 32-bit
# code, where only Wine's 64-bit loader starts. PELORIN_WINE is the loader to
# start programs with; set beforehand, it stands in for Wine's own (the tests
# of the run script use one that fails where they ask). Run rather than
# sourced (bash scripts/lib/wine-env.sh), it prints the environment it makes,
# NAME=VALUE a line.
# shellcheck source=host.sh
. "$(dirname "${BASH_SOURCE[0]:-$0}")/host.sh"
if [ "$PELORIN_HOST_32BIT" = yes ]; then
    export WINEARCH="${PELORIN_WINEARCH:-win32}"
    # Debian's wrapper: the 32-bit loader, which starts the 64-bit one for a 64-bit program.
    PELORIN_WINE=${PELORIN_WINE:-wine}
else
    export WINEARCH="${PELORIN_WINEARCH:-win64}"
    if [ "$WINEARCH" = win32 ]; then
        echo "The 32-bit Wine prefix needs 32-bit code: $PELORIN_NO_32BIT_WHY." >&2
        return 1 2>/dev/null || exit 1
    fi
    # Debian's wrapper takes the 32-bit loader whenever it is installed, and
    # Wine starts its loader again for each new process: the 64-bit one, always.
    PELORIN_WINE=${PELORIN_WINE:-/usr/lib/wine/wine64}
    export WINELOADER=$PELORIN_WINE
fi
# Wine starts every program through its preloader (Debian's wine64-preloader
# and wine32-preloader, scripts/install-deps.sh), which holds the fixed
# addresses a Windows process needs before Linux places anything there.
# Without it, Linux puts a 64-bit program's heap anywhere in the gibibyte above
# the program, and Wine's 64-bit loader sits at 0x7d000000: about one start in
# 4,000, the heap already covers the page of the shared user data (0x7ffe0000),
# and the new process ends with status 1 before it runs ("failed to map the
# shared user data", unseen under WINEDEBUG=-all), as CreateProcess's
# ERROR_INTERNAL_ERROR. The preloader rather than a fixed layout for the whole
# process tree (setarch --addr-no-randomize): it is how Wine's makers start
# Wine, it keeps address-space randomization as Windows has it, and it needs no
# personality(2) call, which a container's seccomp profile may refuse (Docker's
# default one does).
# The architecture's own prefix, which another of the same is made from (wine-prefix.sh).
case "$WINEARCH" in
win32) pelorin_first_prefix=$pelorin_root/build/wineprefix ;;
win64) pelorin_first_prefix=$pelorin_root/build/wineprefix64 ;;
*) echo "PELORIN_WINEARCH is win32 or win64, not $WINEARCH" >&2; return 1 2>/dev/null || exit 1 ;;
esac
export WINEPREFIX="${PELORIN_WINEPREFIX:-$pelorin_first_prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The Chinese (PRC) locale makes Wine's ANSI code page 936; PELORIN_LOCALE
# picks another, for the tests of a system whose code page is not 936.
export LANG="${PELORIN_LOCALE:-zh_CN.UTF-8}"
export LC_ALL="$LANG"
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    for name in PELORIN_HOST_32BIT PELORIN_NO_32BIT_WHY WINEARCH WINEPREFIX PELORIN_WINE WINELOADER WINEDEBUG \
        WINEDLLOVERRIDES LANG LC_ALL; do
        if [ -n "${!name+set}" ]; then printf '%s=%s\n' "$name" "${!name}"; fi
    done
fi
