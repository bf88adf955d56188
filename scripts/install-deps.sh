#!/bin/bash
# Installs what the build, the tests and the program need on Debian 12 or 13 (as root or with sudo), by package names both releases have.
# Wine's 32-bit half, and with it Debian's i386 architecture, only where the host runs 32-bit code.
set -euo pipefail
. "$(dirname "$0")/lib/host.sh"

packages=(
    cmake ninja-build g++ git clang libclang-rt-dev valgrind strace
    googletest libgtest-dev libssl-dev libbenchmark-dev
    clang-tidy clang-format cppcheck shellcheck pyflakes3
    mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    wine wine64 wine64-preloader
    locales
    xvfb xauth x11-apps imagemagick fonts-wqy-zenhei fonts-wine
    python3 python3-xlib python3-pefile python3-fusepy fuse3 unzip
)

[ "$PELORIN_HOST_32BIT" = no ] || packages+=(wine32:i386 wine32-preloader:i386)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
        missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$PELORIN_HOST_32BIT" = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${sudo_cmd[@]}" dpkg --add-architecture i386
    fi
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine takes its ANSI code page from the locale, which must exist.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    "${sudo_cmd[@]}" sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    "${sudo_cmd[@]}" locale-gen
fi
