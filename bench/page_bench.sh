#!/usr/bin/env bash
# Builds one of the interface page benchmarks (the app shell around the page ui/bench/NAME,
# velmora-bench-NAME) and runs bench/NAME/bench.mjs in a throw-away desktop session. Each page bench's
# run.sh calls this with its own name.
#
#   bench/page_bench.sh NAME [--build-dir DIR]
#
# The build folder defaults to $VELMORA_BUILD_DIR or build/; it is configured when it isn't yet.
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$repository/build}
usage() {
  echo "usage: $0 NAME [--build-dir DIR]" >&2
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
    *) usage ;;
  esac
done

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repository" -B "$build" -G Ninja
fi
ninja -C "$build" "velmora-bench-$name"
exec "$repository/scripts/desktop-session.sh" -- node "$repository/bench/$name/bench.mjs" --build-dir "$build"
