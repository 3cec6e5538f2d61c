#!/usr/bin/env bash
# Builds the app and runs one of the interface benchmarks (bench/NAME/bench.mjs) in a throw-away desktop
# session against a RabbitMQ node: the one VELMORA_TEST_PEERS names, or a throw-away node started here
# with scripts/test-peers.sh. Options after "--" go to the benchmark. Each interface bench's run.sh calls
# this with its own name.
#
#   bench/ui_against_peers.sh NAME [--build-dir DIR] [-- BENCH OPTIONS]
#
# The build folder defaults to $VELMORA_BUILD_DIR or build/; it is configured when it isn't yet.
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$repository/build}
usage() {
  echo "usage: $0 NAME [--build-dir DIR] [-- BENCH OPTIONS]" >&2
  exit 2
}
(($# >= 1)) || usage
name=$1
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
ninja -C "$build" velmora

if [ -z "${VELMORA_TEST_PEERS:-}" ]; then
  peers=$(mktemp -d /tmp/velmora-bench-peers.XXXXXX)
  trap '"$repository/scripts/test-peers.sh" stop "$peers"; rm -rf "$peers"' EXIT
  "$repository/scripts/test-peers.sh" start "$peers"
  export VELMORA_TEST_PEERS=$peers/peers.env
fi
"$repository/scripts/desktop-session.sh" -- node "$repository/bench/$name/bench.mjs" --build-dir "$build" "$@"
