#!/usr/bin/env bash
# Builds one of the interface page benchmarks (the app shell around the page ui/bench/NAME,
# velmora-bench-NAME) and runs bench/NAME/bench.mjs in a throw-away desktop session. Each page bench's
# run.sh calls this with its own name.
#
#   bench/page_bench.sh NAME [--build-dir DIR]
#
# The build folder defaults to $VELMORA_BUILD_DIR or build/; it is configured when it isn't yet.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"

usage="$0 NAME [--build-dir DIR]"
(($# >= 1)) || bench_usage "$usage"
name=$1
shift
bench_arguments "$usage" 0 "$@"

bench_build "velmora-bench-$name"
exec "$repository/scripts/desktop-session.sh" -- node "$repository/bench/$name/bench.mjs" --build-dir "$build"
