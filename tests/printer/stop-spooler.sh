#!/usr/bin/env bash
# Stops the spoolers that start-spooler.sh started in DIR.
#   stop-spooler.sh DIR
set -uo pipefail
dir=$1
for root in "$dir/main" "$dir/empty"; do
  [[ -f "$root/cupsd.pid" ]] || continue
  pid=$(cat "$root/cupsd.pid")
  kill "$pid" 2>/dev/null || continue
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
done
exit 0
