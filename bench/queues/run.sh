#!/usr/bin/env bash
# Runs the queue list benchmark: the real app driven through WebDriver against the test node (see
# bench.mjs). Not part of the test command.
#
#   bench/queues/run.sh [--build-dir DIR] [-- --rounds N]
set -euo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${VELMORA_BUILD_DIR:-$repository/build}
# The memory reference is the shell around a near-empty page, a test build of its own.
for argument in "$@"; do
  [ "$argument" = "--" ] && break
  prev=${current:-}
  current=$argument
  [ "$prev" = "--build-dir" ] && build=$argument
done
if [ -f "$build/build.ninja" ]; then
  ninja -C "$build" velmora-silent-page
fi
exec "$repository/bench/ui_against_peers.sh" queues "$@"
