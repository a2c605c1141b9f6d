#!/usr/bin/env bash
# Proves the Windows DLL with a COM runtime and registry we did not write (Wine's),
# in one fresh temporary Wine prefix:
#   1. the cross-built unit tests pass;
#   2. regsvr32 /s registers the DLL;
#   3. the COM client creates every class with every interface, resolves both
#      ProgIDs and reads every registry entry back;
#   4. regsvr32 /u /s removes it all, and no class can be created any more;
#   5. the digest lines of a fixed set of calls are identical for the Linux build,
#      the Windows build, and the registered DLL reached through CoCreateInstance.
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
fi
cmake --build "$linux_build" -j "$jobs" --target zyp-digest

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

echo "== 4. regsvr32 /u /s"
run_wine regsvr32 /u /s "$dll" || fail "regsvr32 /u /s (status $?)"
run_wine "$client" unregistered || fail "client checks after unregistration"
run_wine regsvr32 /u /s "$dll" || fail "regsvr32 /u /s with nothing registered (status $?)"

echo "== 5. digests: Linux, Windows, Windows through the COM runtime"
"$linux_build/tools/zyp-digest/zyp-digest" >"$results/linux-digest.txt" || fail "Linux zyp-digest"
run_wine "$win_build/tools/zyp-digest/zyp-digest.exe" >"$results/windows-digest.txt" || fail "Windows zyp-digest"
for f in windows-digest com-digest; do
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
echo "$lines digest lines compared"

if ((failed)); then
  echo "run_wine_tests: FAILED" >&2
  exit 1
fi
echo "run_wine_tests: all passed"
