# Sourced by the package tests: `check WHAT COMMAND...` runs the command and
# prints "ok: WHAT" or "FAILED: WHAT"; `failed` is 1 once any check failed.
failed=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
