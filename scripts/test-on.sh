#!/usr/bin/env bash
# Runs the whole test suite on another Debian release, as a new contributor on it would: in a
# tree made with debootstrap (made once, then reused), this checkout's committed state cloned
# into it, the packages installed by the project's own scripts/deps.sh, and scripts/test.sh run
# there in a private network namespace (loopback only: X servers' abstract sockets and the test
# servers' ports would otherwise be shared with the machine's). Needs root, debootstrap and
# unshare.
#   scripts/test-on.sh trixie            # Debian 13, in /var/tmp/plokplok-trixie
#   scripts/test-on.sh trixie /srv/t13   # in a tree of your choice
set -euo pipefail
cd "$(dirname "$0")/.."
release=${1:?"usage: scripts/test-on.sh RELEASE [TREE]  (RELEASE: a Debian code name, e.g. trixie)"}
tree=${2:-/var/tmp/plokplok-$release}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "test-on.sh: run as root (it makes a chroot and a network namespace)" >&2; exit 1; }
for tool in debootstrap unshare chroot ip; do
  command -v "$tool" >/dev/null || { echo "test-on.sh: $tool is not installed (Debian: debootstrap, util-linux, iproute2)" >&2; exit 1; }
done

if [ ! -x "$tree/usr/bin/apt-get" ]; then
  echo "== Making a $release tree in $tree"
  debootstrap --variant=minbase "$release" "$tree" "$mirror"
fi

# The kernel's file systems inside the tree while it is used, and out again whatever happens.
mounted=()
unmount() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
}
trap unmount EXIT
bind() {
  mkdir -p "$tree$1"
  mount "${@:2}" "$tree$1"
  mounted+=("$tree$1")
}
bind /proc -t proc proc
bind /sys --rbind /sys
bind /dev --rbind /dev
bind /dev/pts --bind /dev/pts
bind /dev/shm -t tmpfs -o mode=1777 tmpfs
cp /etc/resolv.conf "$tree/etc/resolv.conf"

# In a folder every user may enter: the tests run some programs (sway) as an unprivileged user.
echo "== Cloning $(git rev-parse --short HEAD) into the tree"
rm -rf "$tree/srv/plokplok"
git clone -q "$PWD" "$tree/srv/plokplok"

# A command in the tree, as a login there would run it, in the clone.
inside=(chroot "$tree" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
  LANG=C.UTF-8 TERM=dumb CI="${CI:-}" bash -c)
echo "== Installing with scripts/deps.sh test"
"${inside[@]}" "cd /srv/plokplok && apt-get update -qq && bash scripts/deps.sh test"
echo "== scripts/test.sh on $release ($(cat "$tree/etc/debian_version")), without a network"
start=$(date +%s)
status=0
unshare --net bash -c 'ip link set lo up && exec "$@"' netns "${inside[@]}" "cd /srv/plokplok && bash scripts/test.sh" ||
  status=$?
echo "test-on.sh: scripts/test.sh on $release ended with status $status after $(($(date +%s) - start)) s"
exit "$status"
