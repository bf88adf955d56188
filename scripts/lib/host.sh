# shellcheck shell=bash
# Sourced: whether this host runs 32-bit x86 programs, decided once for every
# script and kept in PELORIN_HOST_32BIT (yes or no) for the processes it starts;
# PELORIN_NO_32BIT_WHY says why not. Some kernels run none (booted with
# ia32_emulation=off or built without IA-32 emulation, WSL 1, some sandboxes):
# every i386 executable fails with "Exec format error", Wine's 32-bit loader
# among them. PELORIN_NO_32BIT=1 makes a host that does run them take the same path.
# Run rather than sourced (bash scripts/lib/host.sh), it prints both, NAME=VALUE a line.
pelorin_root=$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")/../.." && pwd)
if [ "${PELORIN_NO_32BIT:-}" = 1 ]; then
    PELORIN_HOST_32BIT=no
    PELORIN_NO_32BIT_WHY="PELORIN_NO_32BIT=1 is set"
elif [ -z "${PELORIN_HOST_32BIT:-}" ]; then
    # A static i386 program of 96 bytes that only exits with status 32: it
    # needs no 32-bit library, so it tells before anything is installed.
    pelorin_probe=$(mktemp "$pelorin_root/.i386-probe.XXXXXX")
    printf '\x7fELF\x01\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x03\0\x01\0\0\0\x54\x80\x04\x08\x34\0\0\0\0\0\0\0\0\0\0\0\x34\0\x20\0\x01\0\0\0\0\0\0\0' >"$pelorin_probe"
    printf '\x01\0\0\0\0\0\0\0\0\x80\x04\x08\0\x80\x04\x08\x60\0\0\0\x60\0\0\0\x05\0\0\0\0\x10\0\0' >>"$pelorin_probe"
    printf '\xb8\x01\0\0\0\xbb\x20\0\0\0\xcd\x80' >>"$pelorin_probe" # exit(32)
    chmod +x "$pelorin_probe"
    pelorin_status=0
    "$pelorin_probe" 2>/dev/null || pelorin_status=$?
    rm -f "$pelorin_probe"
    if [ "$pelorin_status" -eq 32 ]; then
        PELORIN_HOST_32BIT=yes
    else
        PELORIN_HOST_32BIT=no
        PELORIN_NO_32BIT_WHY="this host runs no 32-bit x86 program: a static i386 one did not run (such hosts refuse it: Exec format error); a kernel with IA-32 emulation (booted with ia32_emulation=on, say) would run it"
    fi
    unset pelorin_probe pelorin_status
fi
export PELORIN_HOST_32BIT PELORIN_NO_32BIT_WHY
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    printf '%s=%s\n' PELORIN_HOST_32BIT "$PELORIN_HOST_32BIT" PELORIN_NO_32BIT_WHY "${PELORIN_NO_32BIT_WHY:-}"
fi
