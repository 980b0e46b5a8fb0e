#!/usr/bin/env bash
# The Debian package in a clean Debian 12: builds it with cpack, makes a
# minimal Debian 12 with debootstrap from the mirror this machine's apt uses,
# installs the package there with apt-get (which must resolve its
# dependencies and recommendations, as it does by default), checks
# `quobex --version`, `man quobex`, the completion and an answer, then
# purges it and checks that nothing of it is left.
#   install-in-debian12.sh BUILD-DIRECTORY
# Runs only with QUOBEX_PACKAGE_TEST=1 (it takes a minute or two and the
# network); ends with status 77, skipped, where no Debian 12 can be made.
set -euo pipefail
build=$(cd "$1" && pwd)

skip() { echo "skipped: $*"; exit 77; }
[[ ${QUOBEX_PACKAGE_TEST:-} == 1 ]] || skip "set QUOBEX_PACKAGE_TEST=1 to install the package in a clean Debian 12"
[[ $(id -u) -eq 0 ]] || skip "making a Debian 12 chroot needs root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (scripts/install-deps --package)"
command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is not installed (scripts/install-deps --package)"

# The mirror of this machine's own Debian 12 sources, unless one is given.
mirror=${QUOBEX_DEBIAN_MIRROR:-}
if [[ -z $mirror ]]; then
  mirror=$(awk '/^URIs:/ {uri = $2} /^Suites:/ && / bookworm( |$)/ {print uri; exit}' \
             /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
fi
if [[ -z $mirror && -r /etc/apt/sources.list ]]; then
  mirror=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list)
fi
[[ -n $mirror ]] || skip "no Debian 12 mirror in this machine's apt sources (set QUOBEX_DEBIAN_MIRROR)"

work=$(mktemp -d /tmp/quobex-debian12-XXXXXX)
root="$work/root"
cleanup() {
  mountpoint -q "$root/proc" 2>/dev/null && umount "$root/proc"
  rm -rf "$work"
}
trap cleanup EXIT

echo "== the package"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/quobex_*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends

echo "== a clean Debian 12 from $mirror"
if ! debootstrap --variant=minbase --include=man-db bookworm "$root" "$mirror" \
     >"$work/debootstrap.log" 2>&1; then
  tail -5 "$work/debootstrap.log"
  skip "debootstrap could not make a Debian 12 here"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# No service a recommended package brings starts inside the chroot.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
                   DEBIAN_FRONTEND=noninteractive "$@"; }

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -qq -o Dpkg::Use-Pty=0 "/tmp/$(basename "$deb")" >/dev/null

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
check "quobex --version" bash -c "chroot '$root' quobex --version | grep -q '^quobex '"
check "man quobex" bash -c "chroot '$root' env MANPAGER=cat MANWIDTH=80 man quobex 2>/dev/null | grep -q 'estimate the RAM a LAN file server needs'"
check "the completion is installed" test -f "$root/usr/share/bash-completion/completions/quobex"
check "the completion defines quobex's" \
  chroot "$root" bash -c '. /usr/share/bash-completion/completions/quobex && complete -p quobex | grep -q _quobex'
check "libcups2 for printing (loaded when a report is printed)" \
  bash -c "chroot '$root' dpkg-query -W -f='\${Status}' libcups2 | grep -q 'install ok installed'"
check "an answer" bash -c "chroot '$root' quobex --drive 100 | grep -qx 'RAM required =  0.764 MegaBytes'"

echo "== apt-get purge quobex"
in_root apt-get purge -y -qq -o Dpkg::Use-Pty=0 quobex >/dev/null
check "no quobex package left" bash -c "! chroot '$root' dpkg-query -W quobex >/dev/null 2>&1"
for file in usr/bin/quobex usr/share/man/man1/quobex.1 usr/share/man/man1/quobex.1.gz \
            usr/share/bash-completion/completions/quobex usr/share/doc/quobex/copyright \
            usr/share/doc/quobex/changelog.gz; do
  check "/$file removed" test ! -e "$root/$file"
done
exit "$failed"
