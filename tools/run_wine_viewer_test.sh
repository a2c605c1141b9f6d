#!/usr/bin/env bash
# zyp-view.exe under Wine on a virtual X server: it starts on the phantom, or
# on the file named, through the registered DLL, its image area on the screen
# equals the PNG the Linux zyp-display writes for the options it reports, and
# it exits with status 0 on its quit key. Called by run_wine_tests.sh with its
# prefix set up:
#
#   tools/run_wine_viewer_test.sh WINE WINESERVER ZYP_VIEW_EXE LINUX_BUILD RESULTS_FOLDER \
#     [WINDOWS_INPUT LINUX_INPUT]     the same file, by its Windows and its Linux name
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
if (($# > 5)); then
  windows_input=("$6")
  linux_input=("$7")
fi

source "$root/tools/virtual_display.sh"
require_display_tools run_wine_viewer_test
mkdir -p "$results"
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

timeout --kill-after=10 300 "$wine" "$viewer" --report --size 400x300 "${windows_input[@]}" >"$results/view.out" 2>"$results/view.err" &
viewer_pid=$!
report=""
# Wine's first window in a prefix takes a while.
for _ in $(seq 1200); do
  report="$(grep '^zyp-view: picture 1 ' "$results/view.out" | tr -d '\r' || true)"
  [[ -n "$report" ]] && break
  kill -0 "$viewer_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$report" ]] || {
  echo "run_wine_viewer_test: no picture; $(tr -d '\r' <"$results/view.err")" >&2
  exit 1
}
echo "$report"

options="${report#*| }"
at="$(sed -n 's/.* at \([0-9-]*,[0-9-]*\) .*/\1/p' <<<"$report")"
import -window root "ppm:$results/view-screen.ppm"
read -ra opts <<<"$options"
"$linux_build/tools/zyp-display/zyp-display" --library "$linux_build/libZYPDynamicOperations.so" \
  -o "$results/view-linux.png" "${linux_input[@]}" "${opts[@]}" >/dev/null
status=0
python3 "$root/tools/compare_screen_area.py" "$results/view-screen.ppm" "$at" "$results/view-linux.png" || status=1

# Wine's windows take the keyboard once focused; no window manager does it here.
window="$(xdo search --sync --onlyvisible --name '^zyp-view' | head -n1)"
xdo windowfocus --sync "$window"
xdo key q
exit_status=0
wait "$viewer_pid" || exit_status=$?
viewer_pid=""
if ((exit_status != 0)); then
  echo "run_wine_viewer_test: exit status $exit_status after q" >&2
  status=1
fi
exit "$status"
