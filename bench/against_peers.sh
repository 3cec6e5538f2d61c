#!/usr/bin/env bash
# Builds one benchmark target and runs it against a RabbitMQ node: the one VELMORA_TEST_PEERS names, or a
# throw-away node started here with scripts/test-peers.sh. The benchmark gets the node's env file first, then
# the options after "--". Each bench/*/run.sh calls this with its own target.
#
#   bench/against_peers.sh TARGET [--build-dir DIR] [-- BENCH OPTIONS]
#
# The build folder defaults to $VELMORA_BUILD_DIR or build/; it is configured when it isn't yet.
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$repository/build}
usage() {
  echo "usage: $0 TARGET [--build-dir DIR] [-- BENCH OPTIONS]" >&2
  exit 2
}
(($# >= 1)) || usage
target=$1
shift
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
ninja -C "$build" "$target"

env_file=${VELMORA_TEST_PEERS:-}
if [ -z "$env_file" ]; then
  peers=$(mktemp -d /tmp/velmora-bench-peers.XXXXXX)
  trap '"$repository/scripts/test-peers.sh" stop "$peers"; rm -rf "$peers"' EXIT
  "$repository/scripts/test-peers.sh" start "$peers"
  env_file=$peers/peers.env
fi
"$build/bench/$target" "$env_file" "$@"
