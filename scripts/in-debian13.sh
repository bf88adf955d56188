#!/bin/bash
# Runs a command of the README in a fresh Debian 13 ("trixie") root, as a new
# user of that release would: in-debian13.sh ./scripts/test.sh [ARG...].
# The root is made from Debian's archive by Debian's own debootstrap (minbase,
# with git and ca-certificates, as a developer's machine has them) in
# build/debian13; the checkout is copied in as a clone would hold it, with the
# changes not yet committed; the command runs there as root, in LANG=C.UTF-8
# with no display, on this machine's /proc, /sys and /dev (with /dev/pts,
# /dev/shm and /dev/fuse). It all runs in mount and process namespaces of its
# own (unshare), so that every mount and every process it started end with it,
# however it ends; then the root is removed (or, if the script was killed, by
# its next start), its test reports kept in build/debian13-test-logs. Its exit
# status is the command's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
    echo "usage: in-debian13.sh COMMAND [ARG...], such as ./scripts/test.sh" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env "$0" "$@"
fi
if ! command -v debootstrap >/dev/null; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap debian-archive-keyring
fi

target=$root/build/debian13
# Its mounts are the namespace's alone, never seen here: removing it never
# reaches through one into this machine's /proc, /sys or /dev.
rm -rf "$target"
trap 'rm -rf "$target"' EXIT
mkdir -p "$target"

mirror=http://deb.debian.org/debian
debootstrap --variant=minbase --include=git,ca-certificates trixie "$target" "$mirror"
cat >"$target/etc/apt/sources.list" <<EOF
deb $mirror trixie main
deb $mirror trixie-updates main
deb http://deb.debian.org/debian-security trixie-security main
EOF
cp /etc/resolv.conf "$target/etc/resolv.conf"
# No service starts from a package's installation in a root that runs none.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod +x "$target/usr/sbin/policy-rc.d"

# What a clone holds, with the work tree's changes: the repository and every
# file git tracks or would add.
mkdir -p "$target/root/pelorin"
(
    cd "$root"
    git ls-files --cached --others --exclude-standard -z | while IFS= read -r -d '' file; do
        [ -e "$file" ] && printf '%s\0' "$file"
    done | tar --null -T - -cf - .git
) | tar -C "$target/root/pelorin" -xf -

# Its processes end with this script, however it ends: unshare is killed when
# the script goes (its parent-death signal), and takes the namespace's first
# process with it, and so every other one and every mount.
status=0
setpriv --pdeathsig KILL unshare --mount --pid --kill-child --propagation private \
    /bin/bash -s "$target" "$@" <<'EOF' || status=$?
set -euo pipefail
target=$1
shift
mount -t proc proc "$target/proc"
mount --rbind /sys "$target/sys"
mount --rbind /dev "$target/dev"
mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"
[ -e "$target/dev/fuse" ] || echo "in-debian13.sh: this machine has no /dev/fuse" >&2
env_vars=(HOME=/root LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM="${TERM:-dumb}")
for name in ${!PELORIN_*} CI; do
    [ -z "${!name:-}" ] || env_vars+=("$name=${!name}")
done
exec chroot "$target" /usr/bin/env -i "${env_vars[@]}" /bin/bash -c 'cd /root/pelorin && exec "$@"' in-debian13 "$@"
EOF
# The reports stay, in build/debian13-test-logs, when the root goes.
rm -rf "$root/build/debian13-test-logs"
if [ -d "$target/root/pelorin/build/test-logs" ]; then
    cp -r "$target/root/pelorin/build/test-logs" "$root/build/debian13-test-logs"
fi
echo "in-debian13.sh: $* ended with exit status $status in Debian $(cat "$target/etc/debian_version")"
exit "$status"
