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
source "$(dirname "$0")/bench_setup.sh"

usage="$0 NAME [--build-dir DIR] [-- BENCH OPTIONS]"
(($# >= 1)) || bench_usage "$usage"
name=$1
shift
bench_arguments "$usage" 1 "$@"

bench_build velmora
bench_peers
"$repository/scripts/desktop-session.sh" -- node "$repository/bench/$name/bench.mjs" --build-dir "$build" "${bench_options[@]}"
