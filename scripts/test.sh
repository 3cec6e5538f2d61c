#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the native tests (unit tests and
# tests against real peers started on 127.0.0.1), the bounded fuzz runs, the end-to-end scenarios
# (the real window under Xvfb, driven through WebKitWebDriver) and the interface's tests, side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
mkdir -p test-artifacts
rm -rf test-artifacts/broker

# The test peers (a RabbitMQ node; see scripts/test-peers.sh) boot while everything builds.
peers_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-peers.XXXXXX")
scripts/test-peers.sh start "$peers_dir" >test-artifacts/test-peers.out 2>&1 &
peers_pid=$!

# Whatever happens, the peers are stopped and their folder removed; after a failure the broker's logs
# are kept in test-artifacts/broker/.
finish() {
  local status=$?
  if [ -n "$peers_pid" ]; then
    kill -TERM "$peers_pid" 2>/dev/null || true
    wait "$peers_pid" 2>/dev/null || true
  fi
  if [ "$status" -ne 0 ] && [ -d "$peers_dir/log" ]; then
    mkdir -p test-artifacts/broker
    cp -r "$peers_dir/log/." test-artifacts/broker/ 2>/dev/null || true
  fi
  scripts/test-peers.sh stop "$peers_dir" || true
  rm -rf "$peers_dir"
  exit "$status"
}
trap finish EXIT

scripts/build.sh

# The fuzz runs only use the processor for a fixed time, so they give way to the suites that talk to the
# broker and drive the window, whose peers must answer within timeouts.
nice -n 10 scripts/fuzz.sh >test-artifacts/fuzz.out 2>&1 &
fuzz_pid=$!

peers_status=0
wait "$peers_pid" || peers_status=$?
peers_pid=""
if [ "$peers_status" -ne 0 ]; then
  # The suites still run: each test that needs a peer fails and says why.
  echo "the test peers did not start:" >&2
  cat test-artifacts/test-peers.out >&2
fi
# Every suite finds the peers here and must not skip the tests that need them.
export VELMORA_TEST_PEERS="$peers_dir/peers.env"
export VELMORA_REQUIRE_PEERS=1

# Screenshots and logs of each scenario are kept in test-artifacts/e2e/.
VELMORA_BUILD_DIR=build bash scripts/desktop-session.sh node tests/e2e/run.mjs >test-artifacts/e2e.out 2>&1 &
e2e_pid=$!

(cd ui && npm test) >test-artifacts/ui-test.out 2>&1 &
ui_pid=$!

ctest_status=0
ctest --test-dir build -j "${VELMORA_JOBS:-$(nproc)}" --output-on-failure --timeout 600 -LE '^bulk$' \
  >test-artifacts/ctest.out 2>&1 || ctest_status=$?

e2e_status=0
wait "$e2e_pid" || e2e_status=$?
# The native tests that move tens of thousands of messages keep the broker from answering anyone else
# for seconds on a small machine, longer than the window's own requests wait: they run on their own.
ctest --test-dir build --output-on-failure --timeout 600 -L '^bulk$' \
  >test-artifacts/ctest-bulk.out 2>&1 || ctest_status=$?

fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
ui_status=0
wait "$ui_pid" || ui_status=$?
cat test-artifacts/fuzz.out
cat test-artifacts/e2e.out
cat test-artifacts/ui-test.out
# The test runner's own summaries go last.
cat test-artifacts/ctest.out test-artifacts/ctest-bulk.out
if [ "$ctest_status" -ne 0 ]; then
  echo "native tests failed:" >&2
  sed -n '/The following tests FAILED/,$p' test-artifacts/ctest.out test-artifacts/ctest-bulk.out | grep -E '^[[:space:]]+[0-9]+ - ' >&2 || true
fi
if [ "$peers_status" -ne 0 ]; then
  echo "the test peers did not start; see test-artifacts/test-peers.out and test-artifacts/broker/" >&2
fi
if [ "$fuzz_status" -ne 0 ]; then
  echo "fuzzing found a failure" >&2
fi
if [ "$e2e_status" -ne 0 ]; then
  echo "end-to-end scenarios failed; see test-artifacts/e2e/" >&2
  # The runner's summary names each failed scenario and its first reason line; repeated here, as a log
  # read from its end may not reach it.
  grep -A1 '^  FAIL  ' test-artifacts/e2e.out | cut -c1-400 >&2 || tail -n 5 test-artifacts/e2e.out >&2
fi
if [ "$ui_status" -ne 0 ]; then
  echo "interface tests failed" >&2
  grep '^ FAIL ' test-artifacts/ui-test.out | sort -u | head -n 40 >&2 || tail -n 20 test-artifacts/ui-test.out >&2
fi
[ "$peers_status" -eq 0 ] && [ "$ctest_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ] && [ "$e2e_status" -eq 0 ] && [ "$ui_status" -eq 0 ]
