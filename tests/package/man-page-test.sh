#!/usr/bin/env bash
# The man page as man shows it, at widths from 40 to 120 columns: no word is
# hyphenated where a line breaks (so every option name stays whole), and
# every option --help lists is in it.
#   man-page-test.sh PATH-TO-QUOBEX MAN-PAGE
# Ends with status 77, skipped, where groff is not installed.
set -uo pipefail
program=$1
page=$2
command -v groff >/dev/null || { echo "skipped: groff is not installed"; exit 77; }

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
for width in 40 50 60 70 80 90 100 110 120; do
  rendered=$(groff -man -Tutf8 -rLL=${width}n -P-cbu "$page" 2>&1)
  check "no hyphenated line end at $width columns" \
    bash -c '! grep -n "‐$" <<<"$1"' _ "$rendered"
done
rendered=$(groff -man -Tutf8 -rLL=80n -P-cbu "$page" 2>&1 | tr -s ' \n' '  ')
for option in $("$program" --help | grep -oE '^  --[a-z]+'); do
  check "$option is in the man page" grep -qF -- "$option" <<<"$rendered"
done
exit "$failed"
