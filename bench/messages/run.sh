#!/usr/bin/env bash
# Builds the message tools benchmark (the app shell around a page with 500 big JSON messages) and runs
# it in a throw-away desktop session, printing decoding and filtering times with their ratios to
# JSON.parse of the same payloads. Not part of the test command.
#
#   bench/messages/run.sh [--build-dir DIR]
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
ninja -C "$build" velmora-bench-messages
exec "$repository/scripts/desktop-session.sh" -- node "$repository/bench/messages/bench.mjs" --build-dir "$build"
