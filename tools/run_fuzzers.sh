#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz/ and runs them
# side by side for a bounded time, in two waves, each from the seed corpus, the committed
# regression inputs and what earlier runs found. Fails on any finding; the
# input that caused it is left in build-fuzz/findings/.
# Usage: tools/run_fuzzers.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds="${1:-30}"
build=build-fuzz

bash tools/install_packages.sh
command -v clang++ >/dev/null || { echo "run_fuzzers: clang++ is needed (Debian: clang)" >&2; exit 1; }
# The tools' host code is configured for the image reader targets; only the targets are built.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYP_FUZZ=ON \
  -DZYP_BUILD_TESTS=OFF -DZYP_BUILD_BENCH=OFF -DZYP_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers >/dev/null

rm -rf "$build/seeds" "$build/findings" "$build/logs"
mkdir -p "$build/findings" "$build/logs"
"$build/fuzz_seeds" "$build/seeds"
# The reader targets' seeds: generated DICOM, PGM and PPM files and Debian's
# python3-pydicom test files. DCMTK's codec registries are never freed.
pydicom_sample="$(dpkg-query -L python3-pydicom 2>/dev/null | grep '/test_files/693_J2KI\.dcm$' || true)"
ASAN_OPTIONS=detect_leaks=0 "$build/reader_fuzz_seeds" "$build/seeds" ${pydicom_sample:+"$(dirname "$pydicom_sample")"} >/dev/null

# Allocation sizes follow the caller's arguments, so a huge request is a legal
# call that must fail softly: the allocator returns null instead of aborting,
# and only real memory use is limited. A host with 64 MiB to spare for one block is assumed.
export ASAN_OPTIONS="allocator_may_return_null=1:max_allocation_size_mb=64:detect_leaks=1:abort_on_error=1:handle_abort=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Two waves, the library's targets with the viewer's state machine and the
# series grouping and then the image reader targets, so that a small machine holds one wave's processes at a time.
library_targets=(zoom bicubic_zoom rotate window_level magnifier flip_vertical flip_horizontal viewer_state series)
reader_targets=(dicom_native dicom_colour dicom_multiframe dicom_rle dicom_jpeg dicom_jpeg2000 dicom_deflate pnm)
failed=0
run_wave() {
  local -A pids
  local t
  for t in "$@"; do
    corpus="$build/corpus/$t"
    # A target without seeds (series) starts from its corpus alone.
    mkdir -p "$corpus" "$build/seeds/$t"
    regressions=()
    [ -d "fuzz/regressions/$t" ] && regressions=("fuzz/regressions/$t")
    options=()
    case "$t" in
      dicom_*) options=(-dict=fuzz/dicom.dict) ;;
      pnm) options=(-dict=fuzz/pnm.dict) ;;
      # A dozen files' attributes take a few hundred bytes.
      series) options=(-max_len=512) ;;
    esac
    "$build/${t}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=6144 -malloc_limit_mb=1048576 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t-" "${options[@]}" \
      "$corpus" "$build/seeds/$t" "${regressions[@]}" >"$build/logs/$t.log" 2>&1 &
    pids[$t]=$!
  done
  for t in "$@"; do
    if wait "${pids[$t]}"; then
      runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || true)
      cov=$(grep -o 'cov: [0-9]*' "$build/logs/$t.log" | tail -1 || true)
      rate=$(grep -o 'exec/s: [0-9]*' "$build/logs/$t.log" | tail -1 || true)
      echo "fuzz $t: ok, ${runs:-?} executions, $cov, $rate"
    else
      failed=1
      echo "fuzz $t: FINDING (log: $build/logs/$t.log)"
      grep -E 'finding at|ERROR|SUMMARY|Test unit written' "$build/logs/$t.log" | head -n 8 || true
    fi
  done
}
run_wave "${library_targets[@]}"
run_wave "${reader_targets[@]}"
exit $failed
