#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (default 30 s each, in parallel).
# Any crash or sanitizer report fails the run; the reproducer is kept in test-artifacts/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VELMORA_FUZZ_SECONDS:-30}
cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON >/dev/null
cmake --build build/fuzz -j "${VELMORA_JOBS:-$(nproc)}"
artifacts=test-artifacts/fuzz
mkdir -p "$artifacts"
pids=()
names=()
for target in build/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=tests/fuzz/corpus/${name%_fuzz}
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$corpus" >"$artifacts/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]}: no crash in ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$artifacts/${names[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: ${names[$i]} FAILED; see $artifacts/${names[$i]}.log" >&2
    tail -40 "$artifacts/${names[$i]}.log" >&2
    status=1
  fi
done
exit $status
