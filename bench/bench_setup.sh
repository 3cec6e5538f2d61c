# What the bench runners share; sourced by them. Sets `repository` and `build` (the build folder,
# $VELMORA_BUILD_DIR or build/ unless --build-dir names another), and `bench_options`.
repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$repository/build}
bench_options=()

# bench_arguments USAGE TAKES_OPTIONS ARGS...: reads --build-dir DIR and, when TAKES_OPTIONS is 1,
# the options after "--" into bench_options; anything else prints USAGE and exits 2.
bench_arguments() {
  local usage=$1 takes_options=$2
  shift 2
  while (($#)); do
    case "$1" in
      --build-dir)
        (($# >= 2)) || bench_usage "$usage"
        build=$2
        shift 2
        ;;
      --)
        ((takes_options)) || bench_usage "$usage"
        shift
        bench_options=("$@")
        return
        ;;
      *) bench_usage "$usage" ;;
    esac
  done
}

bench_usage() {
  echo "usage: $1" >&2
  exit 2
}

# bench_build TARGET...: builds the targets, configuring the build folder first when it isn't yet.
bench_build() {
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repository" -B "$build" -G Ninja
  fi
  ninja -C "$build" "$@"
}

# bench_peers: sets VELMORA_TEST_PEERS to the env file of a RabbitMQ node. Without one named already,
# starts a throw-away node with scripts/test-peers.sh and stops it when the runner exits.
bench_peers() {
  if [ -n "${VELMORA_TEST_PEERS:-}" ]; then
    return
  fi
  peers=$(mktemp -d /tmp/velmora-bench-peers.XXXXXX)
  trap '"$repository/scripts/test-peers.sh" stop "$peers"; rm -rf "$peers"' EXIT
  "$repository/scripts/test-peers.sh" start "$peers"
  export VELMORA_TEST_PEERS=$peers/peers.env
}
