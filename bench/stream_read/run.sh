#!/usr/bin/env bash
# Builds the stream-read benchmark and runs it against a RabbitMQ node: the one VELMORA_TEST_PEERS names, or
# a throw-away node started here with scripts/test-peers.sh. Publishes 10,000 messages into a stream of its own
# and reads them all with read_stream through the dispatcher and with a minimal rabbitmq-c consumer, in
# alternating rounds; prints both rates and their ratio. Not part of the test command.
#
#   bench/stream_read/run.sh [--build-dir DIR] [-- --messages N --size BYTES --rounds N]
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
ninja -C "$build" velmora-bench-stream-read

env_file=${VELMORA_TEST_PEERS:-}
if [ -z "$env_file" ]; then
  peers=$(mktemp -d /tmp/velmora-bench-peers.XXXXXX)
  trap '"$repository/scripts/test-peers.sh" stop "$peers"; rm -rf "$peers"' EXIT
  "$repository/scripts/test-peers.sh" start "$peers"
  env_file=$peers/peers.env
fi
"$build/bench/velmora-bench-stream-read" "$env_file" "$@"
