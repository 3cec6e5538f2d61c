#!/usr/bin/env bash
# Builds one benchmark target and runs it against a RabbitMQ node: the one VELMORA_TEST_PEERS names, or a
# throw-away node started here with scripts/test-peers.sh. The benchmark gets the node's env file first, then
# the options after "--". Each bench/*/run.sh calls this with its own target.
#
#   bench/against_peers.sh TARGET [--build-dir DIR] [-- BENCH OPTIONS]
#
# The build folder defaults to $VELMORA_BUILD_DIR or build/; it is configured when it isn't yet.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"

usage="$0 TARGET [--build-dir DIR] [-- BENCH OPTIONS]"
(($# >= 1)) || bench_usage "$usage"
target=$1
shift
bench_arguments "$usage" 1 "$@"

bench_build "$target"
bench_peers
"$build/bench/$target" "$VELMORA_TEST_PEERS" "${bench_options[@]}"
