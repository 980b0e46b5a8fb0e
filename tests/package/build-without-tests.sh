#!/usr/bin/env bash
# "Building by hand" where GoogleTest is not installed: the configuration
# says the tests are off instead of failing, and the program builds.
#   build-without-tests.sh SOURCE-DIRECTORY
set -uo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/quobex-no-tests-XXXXXX)
trap 'rm -rf "$work"' EXIT

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
# As on a machine without libgtest-dev: find_package(GTest) finds nothing.
configured=$(cmake -S "$source" -B "$work" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
               -DQUOBEX_BUILD_BENCH=OFF 2>&1)
status=$?
echo "$configured" | grep -i -E 'test|error' || true
check "the configuration succeeds" test "$status" -eq 0
check "it says the tests are off" grep -q "GoogleTest not found: the tests are off" <<<"$configured"
check "the program builds" cmake --build "$work" --target quobex -j 4
check "and answers" bash -c "'$work/quobex' --drive 100 | grep -qx 'RAM required =  0.764 MegaBytes'"
exit "$failed"
