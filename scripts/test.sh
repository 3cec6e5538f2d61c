#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the native tests (unit tests and
# tests against real peers started on 127.0.0.1) and the bounded fuzz runs, side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
mkdir -p test-artifacts

scripts/fuzz.sh >test-artifacts/fuzz.out 2>&1 &
fuzz_pid=$!

ctest_status=0
ctest --test-dir build -j "${VELMORA_JOBS:-$(nproc)}" --output-on-failure --timeout 600 \
  >test-artifacts/ctest.out 2>&1 || ctest_status=$?

fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
cat test-artifacts/fuzz.out
# The test runner's own summary goes last.
cat test-artifacts/ctest.out
if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzzing found a failure" >&2
fi
[ "$ctest_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
