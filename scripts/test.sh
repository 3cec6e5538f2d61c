#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the native tests (unit tests and
# tests against real peers started on 127.0.0.1), the bounded fuzz runs, the end-to-end scenarios
# (the real window under Xvfb, driven through WebKitWebDriver) and the interface's tests, side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
mkdir -p test-artifacts

scripts/fuzz.sh >test-artifacts/fuzz.out 2>&1 &
fuzz_pid=$!

# Screenshots and logs of each scenario are kept in test-artifacts/e2e/.
VELMORA_BUILD_DIR=build bash scripts/desktop-session.sh node tests/e2e/run.mjs >test-artifacts/e2e.out 2>&1 &
e2e_pid=$!

(cd ui && npm test) >test-artifacts/ui-test.out 2>&1 &
ui_pid=$!

ctest_status=0
ctest --test-dir build -j "${VELMORA_JOBS:-$(nproc)}" --output-on-failure --timeout 600 \
  >test-artifacts/ctest.out 2>&1 || ctest_status=$?

fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
e2e_status=0
wait "$e2e_pid" || e2e_status=$?
ui_status=0
wait "$ui_pid" || ui_status=$?
cat test-artifacts/fuzz.out
cat test-artifacts/e2e.out
cat test-artifacts/ui-test.out
# The test runner's own summary goes last.
cat test-artifacts/ctest.out
if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzzing found a failure" >&2
fi
if [ "$e2e_status" -ne 0 ]; then
  echo "end-to-end scenarios failed; see test-artifacts/e2e/" >&2
fi
if [ "$ui_status" -ne 0 ]; then
  echo "interface tests failed" >&2
fi
[ "$ctest_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ] && [ "$e2e_status" -eq 0 ] && [ "$ui_status" -eq 0 ]
