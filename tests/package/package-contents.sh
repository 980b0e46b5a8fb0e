#!/usr/bin/env bash
# What the Debian package holds, as Debian policy wants it: the program, the
# man page and the changelog compressed with gzip, the completion and the
# copyright file; the program hardened and stripped; and lintian's word on
# it, every tag shown and none an error or a warning.
#   package-contents.sh BUILD-DIRECTORY
# Ends with status 77, skipped, where cpack or lintian cannot run here.
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian readelf; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps --package)"; exit 77; }
done

work=$(mktemp -d /tmp/quobex-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >/dev/null)
dpkg-deb -x "$work"/package/quobex_*.deb "$work/root"

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
check "the program" test -x "$work/root/usr/bin/quobex"
check "the man page, compressed" gzip -t "$work/root/usr/share/man/man1/quobex.1.gz"
check "no uncompressed man page" test ! -e "$work/root/usr/share/man/man1/quobex.1"
check "the man page reads" \
  bash -c "gzip -dc '$work/root/usr/share/man/man1/quobex.1.gz' | grep -q '^\.TH QUOBEX 1'"
check "the completion" test -f "$work/root/usr/share/bash-completion/completions/quobex"
check "the copyright file" test -s "$work/root/usr/share/doc/quobex/copyright"
check "the changelog, compressed" gzip -t "$work/root/usr/share/doc/quobex/changelog.gz"
program="$work/root/usr/bin/quobex"
check "the program bound at start (-z now)" bash -c "readelf -d '$program' | grep -q BIND_NOW"
check "its relocations read-only (-z relro)" bash -c "readelf -l '$program' | grep -q GNU_RELRO"
check "its functions fortified (_FORTIFY_SOURCE=2)" \
  bash -c "readelf -W --dyn-syms '$program' | grep -v __stack_chk | grep -q '_chk@'"
check "a stack protector" bash -c "readelf -W --dyn-syms '$program' | grep -q __stack_chk_fail"
check "stripped, without .comment" bash -c "! readelf -S '$program' | grep -qE ' \.(symtab|comment) '"

echo "== lintian"
# Every tag, pedantic and informational ones included; only an error or a
# warning fails the check.
check "lintian: no error, no warning" \
  lintian --fail-on error,warning --display-info --pedantic "$work"/package/quobex_*.deb
exit "$failed"
