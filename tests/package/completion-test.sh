#!/usr/bin/env bash
# The bash completion as bash-completion runs it: the options from the
# program's --help, the formats after --format, nothing after a parameter.
#   completion-test.sh PATH-TO-QUOBEX COMPLETION-FILE
# Ends with status 77, skipped, where bash-completion is not installed.
set -uo pipefail
program_dir=$(cd "$(dirname "$1")" && pwd)
completion=$2
library=/usr/share/bash-completion/bash_completion
[[ -r $library ]] || { echo "skipped: bash-completion is not installed"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
bash --norc --noprofile -c '
  . "'"$library"'"
  . "'"$completion"'"
  PATH="'"$program_dir"':$PATH"
  compopt() { :; }   # only allowed while bash itself completes
  cd "'"$scratch"'" && touch rows.csv
  failed=0
  # Completes the line as typed up to its end and compares the candidates.
  expect() {
    local line=$1 expected=$2
    COMP_LINE=$line COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quobex quobex "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    local got="${COMPREPLY[*]}"
    if [[ $got == "$expected" ]]; then echo "ok: [$line]"; else
      echo "FAILED: [$line] gave [$got], not [$expected]"; failed=1; fi
  }
  expect "quobex --" "--users= --workstations= --cards= --drive= --nos= --cache= --entries= --format= --report= --print --name= --batch= --help --version"
  expect "quobex --ca" "--cards= --cache="
  expect "quobex --format " "text json csv"
  expect "quobex --format c" "csv"
  expect "quobex --batch r" "rows.csv"
  expect "quobex --cache " ""
  expect "quobex --users 8 --dr" "--drive="
  exit $failed
'
