#!/usr/bin/env bash
# Proves the Windows DLLs with a COM runtime and registry we did not write (Wine's),
# in one fresh temporary 64-bit Wine prefix, which runs 32-bit programs beside
# 64-bit ones as Windows does. For each architecture in turn, alone in the registry:
#   1. the cross-built unit tests pass;
#   2. the DLL imports system DLLs only and exports the four entry points by
#      plain name; regsvr32 /s of its own bitness registers it;
#   3. the COM client of that bitness creates every class with every interface,
#      resolves both ProgIDs and reads every registry entry back;
#      the host guide's examples of that bitness print exactly their expected
#      output, and a multithreaded apartment gets no interface from CoCreateInstance;
#   3b. the COM runtime loads and unloads the DLL 5,000 times (an object of each
#      class in turn, every interface used, released, CoFreeUnusedLibrariesEx):
#      unloaded after every round, the same results, no TLS slot and no
#      committed memory left behind;
#   4. zyp-display.exe, reaching the registered DLL through CoCreateInstance, draws
#      the contact sheet and a PGM and a PPM pipeline with exactly the pixels of
#      the Linux zyp-display, replaces an existing output file, and refuses a
#      broken and a missing file without writing anything;
#   4a. on every DICOM file the Linux display tests write (DCMTK's, GDCM's and
#      OpenJPEG's programs write some) with the tests' own options, and on those
#      of python3-pydicom, zyp-display.exe gives what the Linux one gives: exit
#      status, output line, messages and pixels; from and to a folder and file
#      names outside the ANSI code page (compare_windows_display.py);
#   4b. zyp-view.exe, on a virtual X server, starts on the phantom, draws it with
#      the Linux pixels and quits on its key (run_wine_viewer_test.sh); so too on
#      a JPEG-LS DICOM file in a folder named outside the ANSI code page;
#   4c. on a study of two DICOM series in a folder named outside the ANSI code
#      page, and on a DICOMDIR in another, zyp-display.exe gives the Linux line
#      and pixels for a series and slice; on the study zyp-view.exe gives the
#      Linux pictures through slice steps (keys, wheel), a value under the
#      cursor, the next series, overlays, a turn, cine and a drop of a subfolder;
#   5. regsvr32 /u /s removes it all, and no class can be created any more;
#   5b. copies registered from a folder named outside the ANSI code page and from
#      long paths name themselves exactly, or (too long) are refused cleanly;
#   6. the digest lines of a fixed set of calls are identical for the Linux build,
#      the Windows build at every SIMD level the processor has (the 32-bit one
#      also entered at every 4-byte stack offset), and the registered DLL reached
#      through CoCreateInstance; also with ZYP_THREADS and ZYP_SIMD asking for one
#      thread on the plain paths and for three threads on SSE2.
# The client's checks of step 3 include the stack check: the stack pointer
# unchanged around a long run of calls of every method and export (the 32-bit
# client enters the run at every 4-byte offset from a 16-byte boundary).
# Then, with every architecture built, both DLLs side by side:
#   7. both registered from their own folders: each client creates every class
#      through its own registry view and loads its own DLL; unregistering one
#      leaves the other's classes usable, and removes the ProgID keys, which
#      both views share; registering the remaining one again restores them.
#
#   tools/run_wine_tests.sh [x86_64] [i686]      default: every architecture
# The Windows builds (tools/build_windows.sh) and the Linux build in $ZYP_LINUX_BUILD
# (default build/) are brought up to date first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/windows_architectures.sh"
select_windows_architectures "$@"
linux_build="${ZYP_LINUX_BUILD:-$root/build}"
jobs="${ZYP_JOBS:-$(nproc 2>/dev/null || echo 2)}"

bash "$root/tools/build_windows.sh" "${selected_architectures[@]}"
if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release
else
  # An older configuration may not know the programs' targets yet.
  cmake -S "$root" -B "$linux_build" >/dev/null
fi
cmake --build "$linux_build" -j "$jobs" --target zyp-digest zyp-display zyp-view test_display

source "$root/tools/wine_prefix.sh"
find_wine64 run_wine_tests

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# Sets, for the architecture $1, what every step below uses:
#   win_arch, win_triplet, win_build   (tools/windows_architectures.sh)
#   wine        the Wine loader of this bitness
#   regsvr32    the Windows path of the regsvr32 of this bitness
#   zyp_dir     the folder in the prefix that holds this architecture's DLL and
#               programs, win_dir its Windows path, dll the DLL's Windows path
#   client      the COM client of this bitness
#   results     where this architecture's outputs are kept ($win_build/wine-results)
use_architecture() {
  use_windows_architecture "$1"
  case "$win_arch" in
    x86_64)
      wine="$wine64"
      regsvr32='C:\windows\system32\regsvr32.exe'
      ;;
    i686)
      wine="$(find_wine32 run_wine_tests)" || exit 1
      regsvr32='C:\windows\syswow64\regsvr32.exe'
      ;;
  esac
  zyp_dir="$WINEPREFIX/drive_c/zyp/$win_arch"
  win_dir="C:\\zyp\\$win_arch"
  dll="$win_dir\\ZYPDynamicOperations.dll"
  client="$win_build/tests/windows_client/windows_client.exe"
  results="$win_build/wine-results"
}
# A hung Wine process must not hang CI.
run_wine() { timeout --kill-after=10 900 "$wine" "$@"; }
# The Windows C runtime writes CRLF line ends.
to_lf() { tr -d '\r' <"$1" >"$1.lf" && mv "$1.lf" "$1"; }

echo "== Wine prefix"
start_wine_prefix zyp-wine

# Outputs of the Linux build that every architecture is compared with. The
# digests are the same at every SIMD level there too.
linux_results="$linux_build/wine-reference"
rm -rf "$linux_results"
mkdir -p "$linux_results/display"
linux_digest="$linux_build/tools/zyp-digest/zyp-digest"
"$linux_digest" >"$linux_results/digest.txt" || fail "Linux zyp-digest"
(($(wc -l <"$linux_results/digest.txt") > 0)) || fail "the Linux digest list is empty"
for level in $("$linux_digest" --simd-levels); do
  "$linux_digest" --simd "$level" >"$linux_results/digest-$level.txt" || fail "Linux zyp-digest --simd $level"
  cmp -s "$linux_results/digest.txt" "$linux_results/digest-$level.txt" ||
    fail "Linux digests at SIMD level $level differ from the default ones"
done
# And with the environment asking for one thread on the plain paths.
ZYP_THREADS=1 ZYP_SIMD=scalar "$linux_digest" >"$linux_results/digest-threads1-scalar.txt" ||
  fail "Linux zyp-digest with ZYP_THREADS=1 ZYP_SIMD=scalar"
cmp -s "$linux_results/digest.txt" "$linux_results/digest-threads1-scalar.txt" ||
  fail "Linux digests with ZYP_THREADS=1 ZYP_SIMD=scalar differ from the default ones"

# The DICOM files the Linux display tests write, DCMTK's, GDCM's and OpenJPEG's
# programs among the writers, with the runs of zyp-display they make on them.
dicom_cases="$linux_results/dicom-cases"
mkdir -p "$dicom_cases"
ZYP_DISPLAY_KEEP_DICOM="$dicom_cases" "$linux_build/tests/display/test_display" --gtest_brief=1 >/dev/null ||
  fail "the Linux display tests, run to keep their DICOM files"
pydicom_sample="$(dpkg-query -L python3-pydicom 2>/dev/null | grep '/test_files/693_J2KI\.dcm$' || true)"
[[ -n "$pydicom_sample" ]] || fail "no test files of python3-pydicom"
pydicom_files="$(dirname "${pydicom_sample:-.}")"

# ---- Steps run for every architecture, in this order (see architecture_steps).

step_unit_tests() {
  local tests t
  mapfile -t tests < <(find "$win_build/tests" -name 'test_*.exe' -type f | sort)
  ((${#tests[@]})) || fail "no cross-built unit tests in $win_build/tests"
  for t in "${tests[@]}"; do
    echo "-- $(basename "$t")"
    run_wine "$t" --gtest_brief=1 || fail "$win_arch unit tests $(basename "$t")"
  done
}

step_register() {
  # The DLL must load where no compiler runtime is installed: system DLLs only.
  local objdump imports exports
  objdump="$(find_first "$win_triplet-objdump" objdump)" || objdump=""
  if [[ -n "$objdump" ]]; then
    imports="$("$objdump" -p "$win_build/ZYPDynamicOperations.dll" | sed -n 's/^[[:space:]]*DLL Name: //p')"
    echo "imports: $(echo $imports)"
    if grep -qiE 'libstdc|libgcc|winpthread' <<<"$imports"; then
      fail "the $win_arch DLL imports a compiler runtime: $(echo $imports)"
    fi
    # Plain names only: a 32-bit stdcall export must not keep its @N decoration.
    exports="$("$objdump" -p "$win_build/ZYPDynamicOperations.dll" |
      sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
    echo "exports: $exports"
    [[ "$exports" == "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer " ]] ||
      fail "the $win_arch DLL exports: $exports"
  fi
  mkdir -p "$zyp_dir"
  cp "$win_build/ZYPDynamicOperations.dll" "$zyp_dir/"
  # Twice: registering again must leave the same entries.
  run_wine "$regsvr32" /s "$dll" || fail "$win_arch regsvr32 /s (status $?)"
  run_wine "$regsvr32" /s "$dll" || fail "$win_arch second regsvr32 /s (status $?)"
}

step_client_registered() {
  run_wine "$client" registered "$dll" >"$results/com-digest.txt" || fail "$win_arch client checks while registered"
  to_lf "$results/com-digest.txt"
}

step_guide_examples() {
  bash "$root/tools/run_wine_examples.sh" "$wine" "$win_build" || fail "$win_arch guide examples"
}

step_unload_rounds() {
  run_wine "$win_build/tests/windows_unload_rounds/unload_rounds.exe" 5000 ||
    fail "$win_arch load, use and unload rounds"
}

step_display() {
  # The same command on both sides; the PNG files are compared pixel for pixel.
  local display_exe="$zyp_dir/zyp-display.exe"
  local linux_display=("$linux_build/tools/zyp-display/zyp-display" --library "$linux_build/libZYPDynamicOperations.so")
  cp "$win_build/tools/zyp-display/zyp-display.exe" "$display_exe"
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
  local display_cases=(
    "sheet||--sheet"
    "pgm|in16.pgm|--window 1000,2000 --zoom 1.7 --rotate 90 --flip h --lens 10,10,30,25 --lens-factor 3"
    "ppm|in.ppm|--bicubic 2.3 --display 80x70 --rotate 270 --flip v --lens 3,4,20,15"
  )
  local entry name input options opts linux_in windows_in linux_png status message
  for entry in "${display_cases[@]}"; do
    IFS='|' read -r name input options <<<"$entry"
    read -ra opts <<<"$options"
    linux_in=() windows_in=()
    if [[ -n "$input" ]]; then
      linux_in=("$zyp_dir/$input")
      windows_in=("$win_dir\\$input")
    fi
    # The inputs are the same for every architecture: the Linux picture is made once.
    linux_png="$linux_results/display/$name.png"
    if [[ ! -f "$linux_png" ]]; then
      "${linux_display[@]}" -o "$linux_png" "${linux_in[@]}" "${opts[@]}" >/dev/null ||
        { fail "Linux zyp-display $name"; continue; }
    fi
    run_wine "$display_exe" -o "$win_dir\\$name.png" "${windows_in[@]}" "${opts[@]}" >/dev/null ||
      { fail "$win_arch zyp-display.exe $name"; continue; }
    mv "$zyp_dir/$name.png" "$results/display/$name.png"
    python3 "$root/tools/compare_png_pixels.py" "$linux_png" "$results/display/$name.png" ||
      fail "zyp-display $name: the $win_arch PNG differs from the Linux one"
  done
  # Bad input: a clear message, a non-zero status and no file (DICOM ones: step_dicom).
  for entry in "absent.pgm|cannot open" "in.dcm|unsupported DICOM: no pixel data"; do
    IFS='|' read -r input message <<<"$entry"
    status=0
    run_wine "$display_exe" -o "$win_dir\\bad.png" "$win_dir\\$input" >/dev/null 2>"$results/display/bad.err" || status=$?
    ((status != 0)) || fail "$win_arch zyp-display.exe accepted $input"
    grep -qF "$message" "$results/display/bad.err" ||
      fail "$win_arch zyp-display.exe on $input: no \"$message\" in: $(tr -d '\r' <"$results/display/bad.err")"
    if compgen -G "$zyp_dir/bad.png*" >/dev/null; then
      fail "$win_arch zyp-display.exe left an output file for $input"
    fi
  done
  # An existing output file is replaced whole.
  cp "$results/display/ppm.png" "$zyp_dir/again.png"
  run_wine "$display_exe" -o "$win_dir\\again.png" --sheet >/dev/null || fail "$win_arch zyp-display.exe over an existing file"
  python3 "$root/tools/compare_png_pixels.py" "$linux_results/display/sheet.png" "$zyp_dir/again.png" >/dev/null ||
    fail "zyp-display over an existing file: the $win_arch PNG is not the sheet"
  echo "${#display_cases[@]} pictures compared, 2 bad inputs checked, an existing output replaced"
}

# DICOM through both builds: the display tests' files and runs, python3-pydicom's
# files, each frame count's last frame and one past it; the same status, output
# line, messages and pixels. Every input and output, and the DLL, lie in a
# folder named in Cyrillic and Chinese with spaces.
step_dicom() {
  local folder="dicom снимки 图像"
  # The DLL that --library names lies there too.
  mkdir -p "$zyp_dir/$folder"
  cp "$win_build/ZYPDynamicOperations.dll" "$zyp_dir/$folder/"
  python3 "$root/tools/compare_windows_display.py" \
    --linux "$linux_build/tools/zyp-display/zyp-display" "$linux_build/libZYPDynamicOperations.so" \
    --wine "$wine" --exe "$win_dir\\zyp-display.exe" --dll "$win_dir\\$folder\\ZYPDynamicOperations.dll" \
    --folder "$zyp_dir/$folder" "$win_dir\\$folder" --results "$results/dicom" \
    --cases "$dicom_cases" --files "$pydicom_files" || fail "$win_arch zyp-display.exe on DICOM differs from Linux"
}

step_viewer() {
  cp "$win_build/tools/zyp-view/zyp-view.exe" "$zyp_dir/zyp-view.exe"
  bash "$root/tools/run_wine_viewer_test.sh" "$wine" "$wineserver" "$win_dir\\zyp-view.exe" "$linux_build" \
    "$results/view" || fail "$win_arch zyp-view.exe under Wine"
  # A JPEG-LS DICOM file from a folder named outside the ANSI code page.
  local folder="снимки 图像" name="MR_small_jpeg_ls_lossless.dcm"
  mkdir -p "$zyp_dir/$folder"
  cp "$pydicom_files/$name" "$zyp_dir/$folder/" || { fail "no $name in python3-pydicom"; return; }
  bash "$root/tools/run_wine_viewer_test.sh" "$wine" "$wineserver" "$win_dir\\zyp-view.exe" "$linux_build" \
    "$results/view-dicom" "$win_dir\\$folder\\$name" "$zyp_dir/$folder/$name" ||
    fail "$win_arch zyp-view.exe under Wine on a DICOM file"
}

# The viewer tests' study of two series (tools/write_test_series.py) in a
# folder named in Cyrillic and Chinese with a space, and a DICOMDIR (dcmmkdir)
# of its first series in another: zyp-display.exe picks their slices as the
# Linux one does (the same line and pixels), and zyp-view.exe steps through
# the study, its series and a drop of its subfolder, each screen against the
# Linux picture.
step_series() {
  local folder="серии 序列" medium="носитель 介质" entry name input options opts linux_line windows_line compared=0
  local linux_display=("$linux_build/tools/zyp-display/zyp-display" --library "$linux_build/libZYPDynamicOperations.so")
  rm -rf "${zyp_dir:?}/$folder" "${zyp_dir:?}/$medium"
  python3 "$root/tools/write_test_series.py" "$zyp_dir/$folder" "$zyp_dir/$medium"
  dcmmkdir -q +I +r +id "$zyp_dir/$medium" +D "$zyp_dir/$medium/DICOMDIR" DIR1 || fail "dcmmkdir could not write the DICOMDIR"
  mkdir -p "$results/series"
  local cases=(
    "first|$folder|--series 1 --slice 1"
    "after-gap|$folder|--series 1 --slice 5 --overlays"
    "tilted|$folder|--series 2 --slice 4 --overlays --rotate 90 --flip h --window 200,800"
    "dicomdir|$medium/DICOMDIR|--series 1 --slice 8 --overlays"
  )
  for entry in "${cases[@]}"; do
    IFS='|' read -r name input options <<<"$entry"
    read -ra opts <<<"$options"
    # The output lies outside the folders, which are read again for every case.
    linux_line="$("${linux_display[@]}" -o "$results/series/$name-linux.png" "$zyp_dir/$input" "${opts[@]}")" ||
      { fail "Linux zyp-display on the series, $options"; continue; }
    windows_line="$(run_wine "$zyp_dir/zyp-display.exe" -o "$win_dir\\series-$name.png" "$win_dir\\${input//\//\\}" \
      "${opts[@]}" | tr -d '\r')" || { fail "$win_arch zyp-display.exe on the series, $options"; continue; }
    mv "$zyp_dir/series-$name.png" "$results/series/$name.png"
    [[ "${windows_line% -> *}" == "${linux_line% -> *}" ]] ||
      fail "$win_arch zyp-display.exe on the series, $options: \"$windows_line\", Linux: \"$linux_line\""
    python3 "$root/tools/compare_png_pixels.py" "$results/series/$name-linux.png" "$results/series/$name.png" ||
      fail "zyp-display on the series, $options: the $win_arch PNG differs from the Linux one"
    compared=$((compared + 1))
  done
  echo "$compared slices of the series compared"
  bash "$root/tools/run_wine_viewer_test.sh" "$wine" "$wineserver" "$win_dir\\zyp-view.exe" "$linux_build" \
    "$results/view-series" "$win_dir\\$folder" "$zyp_dir/$folder" series ||
    fail "$win_arch zyp-view.exe under Wine on the series"
}

step_unregister() {
  run_wine "$regsvr32" /u /s "$dll" || fail "$win_arch regsvr32 /u /s (status $?)"
  run_wine "$client" unregistered || fail "$win_arch client checks after unregistration"
  run_wine "$regsvr32" /u /s "$dll" || fail "$win_arch regsvr32 /u /s with nothing registered (status $?)"
}

step_registration_paths() {
  run_wine "$win_build/tests/windows_registration_paths/registration_paths.exe" "$dll" ||
    fail "$win_arch registration from wide and long paths"
}

step_digests() {
  local digest="$win_build/tools/zyp-digest/zyp-digest.exe" levels level offsets offset name args runs=0
  mapfile -t levels < <(run_wine "$digest" --simd-levels | tr -d '\r')
  ((${#levels[@]})) || fail "$win_arch zyp-digest --simd-levels lists nothing"
  # A 32-bit host may call with the stack at any 4-byte offset from a 16-byte boundary.
  offsets=("")
  [[ "$win_arch" == i686 ]] && offsets=(0 4 8 12)
  for level in "${levels[@]}"; do
    for offset in "${offsets[@]}"; do
      args=(--simd "$level")
      name="digest-$level"
      if [[ -n "$offset" ]]; then
        args+=(--stack-offset "$offset")
        name+="-stack$offset"
      fi
      runs=$((runs + 1))
      run_wine "$digest" "${args[@]}" >"$results/$name.txt" || { fail "$win_arch zyp-digest ${args[*]}"; continue; }
      to_lf "$results/$name.txt"
      diff -u "$linux_results/digest.txt" "$results/$name.txt" >"$results/$name.diff" ||
        fail "Linux and $win_arch digests (${args[*]}) differ (see $results/$name.diff)"
    done
  done
  diff -u "$linux_results/digest.txt" "$results/com-digest.txt" >"$results/com-digest.diff" ||
    fail "Linux digests and those through the registered $win_arch DLL differ (see $results/com-digest.diff)"
  echo "$(wc -l <"$linux_results/digest.txt") digest lines compared: $runs runs (SIMD levels ${levels[*]}${offsets[0]:+; stack offsets ${offsets[*]}}) and through COM"
}

# The settings a user gives in the environment change no byte: one thread on
# the plain paths, and three threads on SSE2 (the digests' large calls split).
step_digest_settings() {
  local digest="$win_build/tools/zyp-digest/zyp-digest.exe" setting name threads simd
  for setting in "1 scalar" "3 sse2"; do
    read -r threads simd <<<"$setting"
    name="digest-threads$threads-$simd"
    ZYP_THREADS="$threads" ZYP_SIMD="$simd" run_wine "$digest" >"$results/$name.txt" ||
      { fail "$win_arch zyp-digest with ZYP_THREADS=$threads ZYP_SIMD=$simd"; continue; }
    to_lf "$results/$name.txt"
    diff -u "$linux_results/digest.txt" "$results/$name.txt" >"$results/$name.diff" ||
      fail "$win_arch digests with ZYP_THREADS=$threads ZYP_SIMD=$simd differ (see $results/$name.diff)"
  done
  echo "digests with ZYP_THREADS and ZYP_SIMD set equal the Linux defaults'"
}

# Every architecture runs these, alone in the registry, with the variables of
# use_architecture set. Further per-architecture checks: a step_ function above
# and its name here, after the step that leaves the state it needs (registered
# between step_register and step_unregister, unregistered after that).
architecture_steps=(
  step_unit_tests
  step_register
  step_client_registered
  step_guide_examples
  step_unload_rounds
  step_display
  step_dicom
  step_viewer
  step_series
  step_unregister
  step_registration_paths
  step_digests
  step_digest_settings
)

for arch in "${selected_architectures[@]}"; do
  use_architecture "$arch"
  rm -rf "$results"
  mkdir -p "$results"
  for step in "${architecture_steps[@]}"; do
    echo "== $win_arch: ${step#step_}"
    "$step"
  done
done

# ---- Steps run once every architecture has passed its own, when all were selected.

# The client of architecture $1 in side-by-side mode, ProgIDs $2 (present or absent).
side_by_side_client() {
  use_architecture "$1"
  run_wine "$client" side-by-side "$dll" "$2" || fail "$1 client beside the other DLL (ProgIDs $2)"
}
unregister_only() {
  use_architecture "$1"
  run_wine "$regsvr32" /u /s "$dll" || fail "$1 regsvr32 /u /s beside the other DLL (status $?)"
  run_wine "$client" unregistered || fail "$1 client after unregistering its DLL only"
}
register_only() {
  use_architecture "$1"
  run_wine "$regsvr32" /s "$dll" || fail "$1 regsvr32 /s beside the other DLL (status $?)"
}

step_side_by_side() {
  register_only x86_64
  register_only i686
  side_by_side_client x86_64 present
  side_by_side_client i686 present
  # Each regsvr32 /u removes the class keys of its own view and the shared ProgID
  # keys: the other DLL's classes stay usable, its ProgIDs are gone until it is
  # registered again.
  unregister_only i686
  side_by_side_client x86_64 absent
  register_only x86_64
  side_by_side_client x86_64 present
  register_only i686
  unregister_only x86_64
  side_by_side_client i686 absent
  register_only i686
  side_by_side_client i686 present
  unregister_only i686
  echo "both DLLs registered side by side; each unregistered beside the other"
}

# Further checks of the architectures together: a step_ function and its name here.
cross_architecture_steps=(
  step_side_by_side
)

if [[ " ${selected_architectures[*]} " == *" x86_64 "* && " ${selected_architectures[*]} " == *" i686 "* ]]; then
  for step in "${cross_architecture_steps[@]}"; do
    echo "== both architectures: ${step#step_}"
    "$step"
  done
fi

if ((failed)); then
  echo "run_wine_tests: FAILED" >&2
  exit 1
fi
echo "run_wine_tests: all passed"
