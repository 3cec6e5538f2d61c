#!/usr/bin/env bash
# Builds the management-call benchmark and runs it against a RabbitMQ node: the one VELMORA_TEST_PEERS
# names, or a throw-away node started here with scripts/test-peers.sh. Prints 200 concurrent GET "queues"
# through the core against the same calls in a bare curl multi loop, their ratio, and the calls one at a
# time. Not part of the test command.
#
#   bench/mgmt_concurrency/run.sh [--build-dir DIR] [-- --calls N --queues N --rounds N --timeout-ms N]
#
# The build folder defaults to $VELMORA_BUILD_DIR or build/; it is configured when it isn't yet.
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELMORA_BUILD_DIR:-$repository/build}
usage() {
  echo "usage: $0 [--build-dir DIR] [-- BENCH OPTIONS]" >&2
  exit 2
}
while (($#)); do
  case "$1" in
    --build-dir)
      (($# >= 2)) || usage
      build=$2
      shift 2
      ;;
    --) shift; break ;;
    *) usage ;;
  esac
done

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repository" -B "$build" -G Ninja
fi
ninja -C "$build" velmora-bench-mgmt-concurrency

env_file=${VELMORA_TEST_PEERS:-}
if [ -z "$env_file" ]; then
  peers=$(mktemp -d /tmp/velmora-bench-peers.XXXXXX)
  trap '"$repository/scripts/test-peers.sh" stop "$peers"; rm -rf "$peers"' EXIT
  "$repository/scripts/test-peers.sh" start "$peers"
  env_file=$peers/peers.env
fi
"$build/bench/velmora-bench-mgmt-concurrency" "$env_file" "$@"
