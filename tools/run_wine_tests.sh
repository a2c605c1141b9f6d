#!/usr/bin/env bash
# Proves the Windows DLL with a COM runtime and registry we did not write (Wine's),
# in one fresh temporary Wine prefix:
#   1. the cross-built unit tests pass;
#   2. regsvr32 /s registers the DLL;
#   3. the COM client creates every class with every interface, resolves both
#      ProgIDs and reads every registry entry back;
#   4. zyp-display.exe, reaching the registered DLL through CoCreateInstance, draws
#      the contact sheet and a PGM and a PPM pipeline with exactly the pixels of
#      the Linux zyp-display, and refuses a DICOM and a missing file without
#      writing anything;
#   5. regsvr32 /u /s removes it all, and no class can be created any more;
#   6. the digest lines of a fixed set of calls are identical for the Linux build,
#      the Windows build, and the registered DLL reached through CoCreateInstance,
#      and with ZYP_THREADS and ZYP_SIMD set to one thread and plain paths.
#
#   tools/run_wine_tests.sh [windows build folder] [linux build folder]
#   defaults: build-windows/ and build/. Both are built (incrementally) first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win_build="${1:-$root/build-windows}"
linux_build="${2:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

bash "$root/tools/build_windows.sh" "$win_build"
if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release
else
  # An older configuration may not know the programs' targets yet.
  cmake -S "$root" -B "$linux_build" >/dev/null
fi
cmake --build "$linux_build" -j "$jobs" --target zyp-digest zyp-display

# The 64-bit loader is not on PATH on every distribution.
find_first() {
  local candidate
  for candidate in "$@"; do
    [[ -n "$candidate" ]] || continue
    if command -v "$candidate" >/dev/null 2>&1; then
      command -v "$candidate"
      return 0
    fi
  done
  return 1
}
wine="$(find_first "${WINE:-}" wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64 \
  /opt/wine-stable/bin/wine64 /opt/wine-devel/bin/wine64 wine)" || {
  echo "run_wine_tests: no Wine loader found (Debian: wine64)" >&2
  exit 1
}
wine_dir="$(dirname "$wine")"
wineserver="$(find_first "${WINESERVER:-}" "$wine_dir/wineserver" "$wine_dir/wineserver64" wineserver)" || {
  echo "run_wine_tests: no wineserver found next to $wine" >&2
  exit 1
}

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/zyp-wine.XXXXXX")"
export WINEPREFIX
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

results="$win_build/wine-results"
rm -rf "$results"
mkdir -p "$results"

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
# A hung Wine process must not hang CI.
run_wine() { timeout --kill-after=10 900 "$wine" "$@"; }

echo "== Wine prefix"
# One server for the whole run, so every later start is quick. Neither it nor the
# services wineboot starts may hold this script's output open.
"$wineserver" -p </dev/null >/dev/null 2>&1
run_wine wineboot --init </dev/null >/dev/null 2>&1 || { echo "run_wine_tests: wineboot failed" >&2; exit 1; }

echo "== 1. unit tests under Wine"
mapfile -t tests < <(find "$win_build/tests" -name 'test_*.exe' -type f | sort)
((${#tests[@]})) || fail "no cross-built unit tests in $win_build/tests"
for t in "${tests[@]}"; do
  echo "-- $(basename "$t")"
  run_wine "$t" --gtest_brief=1 || fail "unit tests $(basename "$t")"
done

echo "== 2. regsvr32 /s"
# The DLL must load where no compiler runtime is installed: system DLLs only.
objdump="$(find_first x86_64-w64-mingw32-objdump objdump)" || objdump=""
if [[ -n "$objdump" ]]; then
  imports="$("$objdump" -p "$win_build/ZYPDynamicOperations.dll" | sed -n 's/^[[:space:]]*DLL Name: //p')"
  echo "imports: $(echo $imports)"
  if grep -qiE 'libstdc|libgcc|winpthread' <<<"$imports"; then
    fail "the DLL imports a compiler runtime: $(echo $imports)"
  fi
fi
mkdir -p "$WINEPREFIX/drive_c/zyp"
cp "$win_build/ZYPDynamicOperations.dll" "$WINEPREFIX/drive_c/zyp/"
dll='C:\zyp\ZYPDynamicOperations.dll'
client="$win_build/tests/windows_client/windows_client.exe"
# Twice: registering again must leave the same entries.
run_wine regsvr32 /s "$dll" || fail "regsvr32 /s (status $?)"
run_wine regsvr32 /s "$dll" || fail "second regsvr32 /s (status $?)"

echo "== 3. COM client, registered"
run_wine "$client" registered "$dll" >"$results/com-digest.txt" || fail "client checks while registered"

echo "== 4. zyp-display through the registered DLL"
# The same command on both sides; the PNG files are compared pixel for pixel
# (the Windows build writes them uncompressed, libpng compresses them).
zyp_dir="$WINEPREFIX/drive_c/zyp"
display_exe="$zyp_dir/zyp-display.exe"
cp "$win_build/tools/zyp-display/zyp-display.exe" "$display_exe"
linux_display=("$linux_build/tools/zyp-display/zyp-display" --library "$linux_build/libZYPDynamicOperations.so")
mkdir -p "$results/display"
python3 - "$zyp_dir" <<'PY'
import struct, sys
folder = sys.argv[1]
# A 16-bit PGM with a 12-bit range, a PPM, and a file with the DICOM prefix.
w, h = 61, 47
gray = b"".join(struct.pack(">H", (x * 97 + y * 211 + (x * y) % 37 * 50) % 4096) for y in range(h) for x in range(w))
open(folder + "/in16.pgm", "wb").write(b"P5\n%d %d\n4095\n" % (w, h) + gray)
w, h = 37, 29
rgb = bytes(((x * 7 + y * 3 + c * 50) * 5) % 256 for y in range(h) for x in range(w) for c in range(3))
open(folder + "/in.ppm", "wb").write(b"P6 %d %d 255\n" % (w, h) + rgb)
open(folder + "/in.dcm", "wb").write(bytes(128) + b"DICM" + bytes(64))
PY
display_cases=(
  "sheet||--sheet"
  "pgm|in16.pgm|--window 1000,2000 --zoom 1.7 --rotate 90 --flip h --lens 10,10,30,25 --lens-factor 3"
  "ppm|in.ppm|--bicubic 2.3 --display 80x70 --rotate 270 --flip v --lens 3,4,20,15"
)
for entry in "${display_cases[@]}"; do
  IFS='|' read -r name input options <<<"$entry"
  read -ra opts <<<"$options"
  linux_in=() windows_in=()
  if [[ -n "$input" ]]; then
    linux_in=("$zyp_dir/$input")
    windows_in=("C:\\zyp\\$input")
  fi
  "${linux_display[@]}" -o "$results/display/$name-linux.png" "${linux_in[@]}" "${opts[@]}" >/dev/null ||
    { fail "Linux zyp-display $name"; continue; }
  run_wine "$display_exe" -o "C:\\zyp\\$name.png" "${windows_in[@]}" "${opts[@]}" >/dev/null ||
    { fail "zyp-display.exe $name"; continue; }
  mv "$zyp_dir/$name.png" "$results/display/$name-windows.png"
  python3 "$root/tools/compare_png_pixels.py" "$results/display/$name-linux.png" "$results/display/$name-windows.png" ||
    fail "zyp-display $name: the Windows PNG differs from the Linux one"
done
# Bad input: a clear message, a non-zero status and no file.
for entry in "in.dcm|DICOM input is not supported in this build" "absent.pgm|cannot open"; do
  IFS='|' read -r input message <<<"$entry"
  status=0
  run_wine "$display_exe" -o 'C:\zyp\bad.png' "C:\\zyp\\$input" >/dev/null 2>"$results/display/bad.err" || status=$?
  ((status != 0)) || fail "zyp-display.exe accepted $input"
  grep -qF "$message" "$results/display/bad.err" ||
    fail "zyp-display.exe on $input: no \"$message\" in: $(tr -d '\r' <"$results/display/bad.err")"
  if compgen -G "$zyp_dir/bad.png*" >/dev/null; then
    fail "zyp-display.exe left an output file for $input"
  fi
done
echo "${#display_cases[@]} pictures compared, 2 bad inputs checked"

echo "== 5. regsvr32 /u /s"
run_wine regsvr32 /u /s "$dll" || fail "regsvr32 /u /s (status $?)"
run_wine "$client" unregistered || fail "client checks after unregistration"
run_wine regsvr32 /u /s "$dll" || fail "regsvr32 /u /s with nothing registered (status $?)"

echo "== 6. digests: Linux, Windows, Windows through the COM runtime"
"$linux_build/tools/zyp-digest/zyp-digest" >"$results/linux-digest.txt" || fail "Linux zyp-digest"
run_wine "$win_build/tools/zyp-digest/zyp-digest.exe" >"$results/windows-digest.txt" || fail "Windows zyp-digest"
# One thread on the plain paths, and three threads on SSE2, as the environment
# can ask: the same bytes as the defaults, on both builds.
ZYP_THREADS=1 ZYP_SIMD=scalar "$linux_build/tools/zyp-digest/zyp-digest" >"$results/linux-plain-digest.txt" ||
  fail "Linux zyp-digest, one thread, plain paths"
ZYP_THREADS=1 ZYP_SIMD=scalar run_wine "$win_build/tools/zyp-digest/zyp-digest.exe" \
  >"$results/windows-plain-digest.txt" || fail "Windows zyp-digest, one thread, plain paths"
ZYP_THREADS=3 ZYP_SIMD=sse2 run_wine "$win_build/tools/zyp-digest/zyp-digest.exe" \
  >"$results/windows-sse2-digest.txt" || fail "Windows zyp-digest, three threads, SSE2"
for f in windows-digest com-digest windows-plain-digest windows-sse2-digest; do
  # The Windows C runtime writes CRLF line ends.
  tr -d '\r' <"$results/$f.txt" >"$results/$f.lf.txt"
  mv "$results/$f.lf.txt" "$results/$f.txt"
done
lines="$(wc -l <"$results/linux-digest.txt")"
((lines > 0)) || fail "the Linux digest list is empty"
diff -u "$results/linux-digest.txt" "$results/windows-digest.txt" >"$results/windows.diff" ||
  fail "Linux and Windows digests differ (see $results/windows.diff)"
diff -u "$results/linux-digest.txt" "$results/com-digest.txt" >"$results/com.diff" ||
  fail "Linux digests and those through the registered DLL differ (see $results/com.diff)"
for f in linux-plain-digest windows-plain-digest windows-sse2-digest; do
  diff -u "$results/linux-digest.txt" "$results/$f.txt" >"$results/$f.diff" ||
    fail "$f differs from the Linux digests at the default settings (see $results/$f.diff)"
done
echo "$lines digest lines compared"

if ((failed)); then
  echo "run_wine_tests: FAILED" >&2
  exit 1
fi
echo "run_wine_tests: all passed"
