#!/usr/bin/env bash
# Builds and runs every benchmark, with OpenCV's same work beside ours when
# OpenCV is present (installed here when missing and run as root): threads_bench
# at several thread counts, the others on one thread; then series_reading, a
# timed program of opening and scrolling generated series.
#   tools/run_benchmarks.sh [extra Google Benchmark flags]
# Not a test: nothing here asserts on time.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"

bash "$root/tools/install_packages.sh"
if ! dpkg-query -W -f='${Status}' libopencv-dev 2>/dev/null | grep -q "install ok installed"; then
  if [[ "$(id -u)" == 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libopencv-dev \
      || { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends libopencv-dev; }
  else
    echo "libopencv-dev missing: benchmarks run without the OpenCV rows" >&2
  fi
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZYP_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
# Opening and scrolling a series of 500 and of 2,000 slices as zyp-view does.
for count in 500 2000; do
  echo "== series_reading $count"
  "$build/bench/series_reading" "$count"
done
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench")"
  if [[ "$(basename "$bench")" == threads_bench ]]; then
    "$bench" --benchmark_min_time=0.2 "$@"
  else
    # The single-threaded comparison: our calls on one thread too.
    ZYP_THREADS=1 "$bench" --benchmark_min_time=0.2 "$@"
  fi
done
