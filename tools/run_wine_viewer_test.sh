#!/usr/bin/env bash
# zyp-view.exe under Wine on a virtual X server: it starts on the phantom, or
# on the file named, through the registered DLL, and its image area on the
# screen equals the PNG the Linux zyp-display writes for the options it
# reports; on the phantom also after a ruler, a turn, a flip and invert, its
# save equals that PNG too, and a dropped folder opens as series. On the
# study tools/write_test_series.py writes (the drive "series") the same after
# stepping slices with keys and the wheel, a value under the cursor, the next
# series, the overlays off and on, a turn and cine, and after a drop of its
# subfolder sub. It exits with status 0 on its quit key. Called by
# run_wine_tests.sh with its prefix set up:
#
#   tools/run_wine_viewer_test.sh WINE WINESERVER ZYP_VIEW_EXE LINUX_BUILD RESULTS_FOLDER \
#     [WINDOWS_INPUT LINUX_INPUT [series]]   the same file or folder, by its Windows and its Linux name
#
# WINEPREFIX (with the DLL registered) and the other WINE* settings come from
# the environment.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
wine="$1"
wineserver="$2"
viewer="$3"
linux_build="$4"
results="$5"
windows_input=()
linux_input=()
drive=phantom
if (($# > 5)); then
  windows_input=("$6")
  linux_input=("$7")
  drive="${8:-file}"
fi

source "$root/tools/virtual_display.sh"
require_display_tools run_wine_viewer_test
mkdir -p "$results"
results="$(cd "$results" && pwd)"
xvfb_pid=""
viewer_pid=""
cleanup() {
  [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
  # Wine's processes leave the X server first; then the caller's server again.
  "$wineserver" -k >/dev/null 2>&1 || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  env -u DISPLAY "$wineserver" -p </dev/null >/dev/null 2>&1 || true
}
trap cleanup EXIT
start_virtual_display "$results"
# A running server's desktop was started without a display and can open no
# window: start Wine's processes again, on this one.
"$wineserver" -k >/dev/null 2>&1 || true
"$wineserver" -w >/dev/null 2>&1 || true

# Two PGM files in a folder, dropped on the window at the end: two series.
mkdir -p "$results/drop"
{ printf 'P5 64 48 255\n'; printf '%3072s' '' | tr ' ' '\140'; } >"$results/drop/a.pgm"
{ printf 'P5 40 40 255\n'; printf '%1600s' '' | tr ' ' '\220'; } >"$results/drop/b.pgm"
# Wine's drive Z: is the root folder.
drop_path="Z:${results//\//\\}\\drop"
[[ "$drive" == series ]] && drop_path="${windows_input[0]}\\sub"

# The viewer runs in a folder of its own, where its s key saves.
mkdir -p "$results/saves"
(cd "$results/saves" && ZYP_VIEW_TEST_DROP="$drop_path" exec timeout --kill-after=10 300 "$wine" "$viewer" --report --size 400x300 \
  "${windows_input[@]}" >"$results/view.out" 2>"$results/view.err") &
viewer_pid=$!
last_report() { grep '^zyp-view: picture' "$results/view.out" | tail -n1 | tr -d '\r'; }
# Waits (Wine's first window in a prefix takes a while) until the last
# picture's report holds every text given.
wait_report() {
  local text ok
  for _ in $(seq 1200); do
    ok=1
    for text in "$@"; do
      [[ "$(last_report)" == *"$text"* ]] || { ok=0; break; }
    done
    ((ok)) && return 0
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "run_wine_viewer_test: $step: no picture with [$*]; last: $(last_report); $(tr -d '\r' <"$results/view.err")" >&2
  return 1
}
status=0
inputs=("${linux_input[@]}")  # what the Linux zyp-display reads: none for the phantom
# The image area on the screen against the Linux zyp-display's PNG for the
# options the viewer reports.
check_screen() {
  local report options at
  report="$(last_report)"
  echo "$step: $report"
  options="${report#*| }"
  at="$(sed -n 's/.* at \([0-9-]*,[0-9-]*\) .*/\1/p' <<<"$report")"
  import -window root "ppm:$results/$step-screen.ppm"
  read -ra opts <<<"$options"
  "$linux_build/tools/zyp-display/zyp-display" --library "$linux_build/libZYPDynamicOperations.so" \
    -o "$results/$step-linux.png" "${opts[@]}" "${inputs[@]}" >/dev/null
  python3 "$root/tools/compare_screen_area.py" "$results/$step-screen.ppm" "$at" "$results/$step-linux.png" ||
    { echo "run_wine_viewer_test: $step: the screen differs from zyp-display $options" >&2; status=1; }
}

step=start
if [[ "$drive" == series ]]; then
  # The first picture of a folder may come before it is read through, and
  # others follow: its series numbers are those of the list once it is.
  wait_report "frame=1 series=1/2 status=" "--series 1 --slice 1" || exit 1
else
  wait_report "zyp-view: picture 1 " || exit 1
fi
check_screen
read -r ox oy <<<"$(sed -n 's/.* at \([0-9-]*\),\([0-9-]*\) .*/\1 \2/p' <<<"$(last_report)")"

# Wine's windows take the keyboard once focused; no window manager does it here.
window="$(xdo search --sync --onlyvisible --name '^zyp-view' | head -n1)"
xdo windowfocus --sync "$window"
if ((${#windows_input[@]} == 0)); then
  # The same drive as on Linux, on the phantom: a ruler in measure mode (no
  # pixel spacing: pixels), the turn and flip in the user's words, invert, and
  # the save.
  step=ruler
  xdo key m
  xdo mousemove --sync $((ox + 50)) $((oy + 60)) mousedown 1
  xdo mousemove --sync $((ox + 170)) $((oy + 120)) mouseup 1
  wait_report "RULER " " PX" "--ruler " && check_screen || status=1
  step=turn-flip-invert
  xdo key r key v key i
  wait_report "TURN L 90 FLIP V" "--invert" && check_screen || status=1
  step=save
  xdo key s
  if wait_report "SAVED zyp-view-1.png"; then
    report="$(last_report)"
    read -ra opts <<<"${report#*| }"
    "$linux_build/tools/zyp-display/zyp-display" --library "$linux_build/libZYPDynamicOperations.so" \
      -o "$results/save-linux.png" "${opts[@]}" >/dev/null
    python3 "$root/tools/compare_png_pixels.py" "$results/saves/zyp-view-1.png" "$results/save-linux.png" ||
      { echo "run_wine_viewer_test: the saved PNG differs from zyp-display" >&2; status=1; }
  else
    status=1
  fi

  # xdotool cannot drag and drop: F9, with ZYP_VIEW_TEST_DROP set, posts the
  # window the WM_DROPFILES a drop of the folder makes, handled as any drop.
  step=drop
  xdo key F9
  inputs=("$results/drop")
  wait_report "series=1/2 " "--series 1 --slice 1" && check_screen || status=1
  step=drop-next-series
  xdo key n
  wait_report "series=2/2 " "--series 2 --slice 1" && check_screen || status=1
elif [[ "$drive" == series ]]; then
  # The drive of the Linux viewer tests on the same study: its slices in
  # position order, whatever their names, through keys and the wheel.
  step=series-down
  xdo key Down
  wait_report "frame=2 series=1/2 " "--series 1 --slice 2" && check_screen || status=1
  step=series-wheel-value
  xdo mousemove --sync $((ox + 200)) $((oy + 150))
  xdo click 5
  # Under the cursor the disc in the middle of every slice: 300 HU, stored with 1024 added.
  wait_report "frame=3 " "--series 1 --slice 3" 'STORED 1324 REAL 300 HU; PATIENT ' && check_screen || status=1
  step=series-end
  xdo key End
  wait_report "frame=8 " "--series 1 --slice 8" && check_screen || status=1
  step=series-page-up
  xdo key Prior
  wait_report "frame=7 " "--series 1 --slice 7" && check_screen || status=1
  step=series-next
  xdo key n
  wait_report "frame=1 series=2/2 " "--series 2 --slice 1" && check_screen || status=1
  step=series-overlays-off
  xdo key o key Next
  if wait_report "frame=2 series=2/2 " "--series 2 --slice 2"; then
    [[ "$(last_report)" != *"--overlays"* ]] ||
      { echo "run_wine_viewer_test: $step: the overlays are still drawn" >&2; status=1; }
    check_screen
  else
    status=1
  fi
  step=series-overlays-turned
  xdo key o key t
  wait_report "--overlays" "--rotate 270" "--series 2 --slice 2" && check_screen || status=1
  step=series-cine
  # Cine steps the slices from the last round to the first.
  xdo key End key space
  if wait_report "PLAYING 10/S" "frame=1 " && wait_report "PLAYING 10/S" "frame=2 "; then
    xdo key space
    wait_report "CINE 10/S" "--series 2 " && check_screen || status=1
  else
    status=1
  fi
  # The drop of a folder whose name is outside the ANSI code page, as
  # UTF-8 through the window's handling (F9: see above).
  step=series-drop
  xdo key F9
  inputs=("${linux_input[0]}/sub")
  wait_report "frame=1 series=1/1 " "--series 1 --slice 1" && check_screen || status=1
  step=series-drop-down
  xdo key Down
  wait_report "frame=2 series=1/1 " "--series 1 --slice 2" && check_screen || status=1
fi

xdo key q
exit_status=0
wait "$viewer_pid" || exit_status=$?
viewer_pid=""
if ((exit_status != 0)); then
  echo "run_wine_viewer_test: exit status $exit_status after q" >&2
  status=1
fi
exit "$status"
