#!/usr/bin/env bash
# Several programs writing one report file at once: each writer alternates
# the form (keys redirected, "File QUOBEX.TXT") and the command line
# (--report QUOBEX.TXT), all in one directory, while a reader checks again
# and again that the file is one whole report. Prints the runs, the failed
# runs with their exit statuses, the checks of the file and what was left
# beside it. Goal: no failure, every check a whole report, nothing left.
#
# Usage: bench/concurrent_writers.sh QUOBEX [WRITERS] [RUNS_EACH]
set -euo pipefail
program=$(realpath "$1")
writers=${2:-4}
runs=${3:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shared"

# Each writer's report, told apart by the customer's name; the form and the
# command line write the same bytes.
for ((w = 1; w <= writers; w++)); do
  "$program" --name "Writer $w" --report - >"$work/expected.$w"
done
cp "$work/expected.1" "$work/shared/QUOBEX.TXT"

writer() {
  local w=$1 run status
  cd "$work/shared"
  for ((run = 1; run <= runs; run++)); do
    status=0
    if ((run % 2)); then
      "$program" --name "Writer $w" --report QUOBEX.TXT >/dev/null 2>>"$work/errors.$w" || status=$?
    else
      printf 'Writer %s\rPPPPPPPMM\ry \033' "$w" | "$program" >>"$work/form.$w" || status=$?
    fi
    echo "$status" >>"$work/statuses.$w"
  done
}

# The whole file in a variable, read by the shell itself (one open, so one
# file even while another takes its name).
slurp() { IFS= read -r -d '' "$1" <"$2" || true; }

# Reads the file until the writers are done; one line per check: "whole" or
# "broken".
reader() {
  local expected=() text snapshot whole
  for ((w = 1; w <= writers; w++)); do
    slurp text "$work/expected.$w"
    expected+=("$text")
  done
  while [[ ! -e $work/done ]]; do
    snapshot=
    slurp snapshot "$work/shared/QUOBEX.TXT" 2>/dev/null
    whole=broken
    for text in "${expected[@]}"; do
      if [[ $snapshot == "$text" ]]; then
        whole=whole
        break
      fi
    done
    echo "$whole"
  done >"$work/checks"
}

reader &
reading=$!
pids=()
for ((w = 1; w <= writers; w++)); do
  writer "$w" &
  pids+=($!)
done
start=$(date +%s.%N)
for pid in "${pids[@]}"; do wait "$pid"; done
end=$(date +%s.%N)
touch "$work/done"
wait "$reading"

total=$(cat "$work"/statuses.* | wc -l)
failed=$(cat "$work"/statuses.* | grep -cvx 0 || true)
statuses=$(cat "$work"/statuses.* | grep -vx 0 | sort -n | uniq -c | awk '{printf " %s x%s", $2, $1}' || true)
checks=$(wc -l <"$work/checks")
whole=$(grep -cx whole "$work/checks" || true)
left=$(find "$work/shared" -mindepth 1 ! -name QUOBEX.TXT | wc -l)
final=broken
for expected in "$work"/expected.*; do
  if cmp -s "$work/shared/QUOBEX.TXT" "$expected"; then final=whole; fi
done

echo "== concurrent writers: $writers x $runs runs in one directory, form and command line alternating"
printf 'runs %d in %.1f s, failures %d%s\n' "$total" "$(awk "BEGIN { print $end - $start }")" "$failed" \
  "${statuses:+ (status$statuses)}"
echo "whole-report checks $whole of $checks, final file $final, files left beside it $left"
if ((failed > 0)); then
  cat "$work"/errors.* | sort | uniq -c | sort -rn | head -5
  grep -h "in module" "$work"/form.* 2>/dev/null | tr -d '\r' | sort | uniq -c | head -5 || true
fi
[[ $failed -eq 0 && $whole -eq $checks && $final == whole && $left -eq 0 ]]
