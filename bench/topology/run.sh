#!/usr/bin/env bash
# Builds the topology benchmark (the app shell around a page that lays out and draws 300 exchanges
# and queues with 1,000 bindings) and runs it in a throw-away desktop session, printing the median
# time to the painted frame of the view's code and of a plain SVG of as many boxes and lines, and
# their ratio. Not part of the test command.
#
#   bench/topology/run.sh [--build-dir DIR]
#
# The build folder defaults to $VELMORA_BUILD_DIR or build/; it is configured when it isn't yet.
set -euo pipefail

repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELMORA_BUILD_DIR:-$repository/build}
while (($#)); do
  case "$1" in
    --build-dir)
      (($# >= 2)) || { echo "usage: $0 [--build-dir DIR]" >&2; exit 2; }
      build=$2
      shift 2
      ;;
    *) echo "usage: $0 [--build-dir DIR]" >&2; exit 2 ;;
  esac
done

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repository" -B "$build" -G Ninja
fi
ninja -C "$build" velmora-bench-topology
exec "$repository/scripts/desktop-session.sh" -- node "$repository/bench/topology/bench.mjs" --build-dir "$build"
