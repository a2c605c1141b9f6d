#!/usr/bin/env bash
# zyp-view under a virtual X server (Xvfb): mouse drags, the wheel and keys
# are sent with xdotool, and after each picture the window's image area on a
# screenshot must equal, pixel for pixel, the PNG that zyp-display writes for
# the options the viewer reports (--report) for that picture. Runs on the
# phantom and on a 16-bit signed DICOM file with a rescale, written here.
#
#   tools/run_viewer_tests.sh [linux build folder]      default: build/
#
# --report prints a line after every picture is on the screen, so the script
# waits for those lines instead of sleeping.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

bash "$root/tools/install_packages.sh"
source "$root/tools/virtual_display.sh"
require_display_tools run_viewer_tests
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$jobs" --target zyp-view zyp-display
# The save test runs the viewer in a folder of its own.
build="$(cd "$build" && pwd)"

viewer="$build/tools/zyp-view/zyp-view"
display_program="$build/tools/zyp-display/zyp-display"
library="$build/libZYPDynamicOperations.so"
work="$(mktemp -d "${TMPDIR:-/tmp}/zyp-view-test.XXXXXX")"
viewer_pid=""
xvfb_pid=""
cleanup() {
  [[ -n "$viewer_pid" ]] && kill "$viewer_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display "$work"

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

pictures() { grep -c '^zyp-view: picture' "$work/view.out" 2>/dev/null || true; }
last_report() { grep '^zyp-view: picture' "$work/view.out" | tail -n1 | tr -d '\r'; }

# Waits (at most 20 s) until the last picture's report contains every given
# text; a report not yet matching may be a picture on the way.
wait_report() {
  local tries text ok
  for tries in $(seq 400); do
    ok=1
    for text in "$@"; do
      [[ "$(last_report)" == *"$text"* ]] || { ok=0; break; }
    done
    ((ok)) && return 0
    if [[ -n "$viewer_pid" ]] && ! kill -0 "$viewer_pid" 2>/dev/null; then
      break
    fi
    sleep 0.05
  done
  fail "$name $step: no picture with [$*]; last: $(last_report)"
  return 1
}

# The image area on the screen against zyp-display for the reported options.
check_screen() {
  local report options at
  report="$(last_report)"
  options="${report#*| }"
  at="$(sed -n 's/.* at \([0-9-]*,[0-9-]*\) .*/\1/p' <<<"$report")"
  import -window root "ppm:$work/$step.ppm"
  read -ra opts <<<"$options"
  "$display_program" --library "$library" -o "$work/$step.png" "${input[@]}" "${opts[@]}" >/dev/null ||
    { fail "$name $step: zyp-display $options"; return 0; }
  python3 "$root/tools/compare_screen_area.py" "$work/$step.ppm" "$at" "$work/$step.png" >/dev/null ||
    fail "$name $step: the screen differs from zyp-display $options"
  # Kept for a person to look at when ZYP_VIEW_SHOTS names a folder.
  if [[ -n "${ZYP_VIEW_SHOTS:-}" ]]; then
    mkdir -p "$ZYP_VIEW_SHOTS"
    cp "$work/$step.ppm" "$ZYP_VIEW_SHOTS/$name-$step.ppm"
  fi
  checked=$((checked + 1))
}

start_viewer() {
  : >"$work/view.out"
  "$viewer" --library "$library" --report "$@" "${input[@]}" >"$work/view.out" 2>"$work/view.err" &
  viewer_pid=$!
  step=start
  wait_report "picture 1 " || { cat "$work/view.err" >&2; return 1; }
  window="$(xdo search --sync --onlyvisible --name '^zyp-view' | head -n1)"
  xdo windowfocus --sync "$window" 2>/dev/null || true
  origin="$(sed -n 's/.* at \([0-9-]*\),\([0-9-]*\) .*/\1 \2/p' <<<"$(last_report)")"
  read -r ox oy <<<"$origin"
}

# Mouse positions are given in the image area. xdotool's --sync waits for
# the pointer to move, so a move to where it already is is left out.
pointer=""
move() {
  [[ "$pointer" == "$1,$2" ]] && return 0
  xdo mousemove --sync $((ox + $1)) $((oy + $2))
  pointer="$1,$2"
}
# One motion, so one picture: a step's last action makes the one picture
# that its wait_report texts match, and the screenshot is never of a picture
# on the way. (The state's tests drag through several motions.)
drag() {  # button x0 y0 x1 y1
  move "$2" "$3"
  xdo mousedown "$1"
  move "$4" "$5"
  xdo mouseup "$1"
}

quit_viewer() {
  step=quit
  xdo key q
  local status=0
  timeout 10 tail --pid="$viewer_pid" -f /dev/null || fail "$name: the viewer did not quit on q"
  wait "$viewer_pid" || status=$?
  viewer_pid=""
  ((status == 0)) || fail "$name: exit status $status after q: $(cat "$work/view.err")"
}

python3 - "$work" <<'PY'
import struct, sys
folder = sys.argv[1]
# A signed 16-bit CT-like DICOM file of 3 frames, 320 x 240, explicit VR
# little endian: real value (HU) = 2 x stored + 1000, with a window of its own
# in real units; the bone moves from frame to frame. Axial, the first pixel's
# centre at (-160, -120, 40) mm, rows 0.5 mm apart and columns 0.8 mm; the
# institution's name holds a control character.
w, h, frames = 320, 240, 3
pixels = bytearray()
for f in range(frames):
    for y in range(h):
        for x in range(w):
            inside = ((x - 160) / 140.0) ** 2 + ((y - 120) / 100.0) ** 2 <= 1.0
            bone = ((x - 200 + 40 * f) / 20.0) ** 2 + ((y - 140) / 16.0) ** 2 <= 1.0
            hu = (700 if bone else 40 + (x * 7 + y * 3) % 60) if inside else -1000
            if x < 24 and y < 24:
                hu = 2000  # a corner marker, so turns and flips show
            pixels += struct.pack("<h", (hu - 1000) // 2)

def element(group, number, vr, value):
    if isinstance(value, str):
        value = value.encode()
        if len(value) % 2:
            value += b"\0" if vr == b"UI" else b" "
    if vr in (b"OB", b"OW"):
        return struct.pack("<HH2sHI", group, number, vr, 0, len(value)) + value
    return struct.pack("<HH2sH", group, number, vr, len(value)) + value

us = lambda v: struct.pack("<H", v)
meta = (element(0x0002, 0x0001, b"OB", b"\0\1") +
        element(0x0002, 0x0002, b"UI", "1.2.840.10008.5.1.4.1.1.2") +
        element(0x0002, 0x0003, b"UI", "1.2.3.4.5.6.7.8.9") +
        element(0x0002, 0x0010, b"UI", "1.2.840.10008.1.2.1"))
meta = element(0x0002, 0x0000, b"UL", struct.pack("<I", len(meta))) + meta
elements = {
    (0x0008, 0x0016): (b"UI", "1.2.840.10008.5.1.4.1.1.2"),
    (0x0008, 0x0018): (b"UI", "1.2.3.4.5.6.7.8.9"),
    (0x0008, 0x0020): (b"DA", "20260314"),
    (0x0008, 0x0060): (b"CS", "CT"),
    (0x0008, 0x0080): (b"LO", b"GENERAL\x07HOSPITAL"),
    (0x0008, 0x1030): (b"LO", "HEAD ROUTINE"),
    (0x0008, 0x103E): (b"LO", "AXIAL 5MM"),
    (0x0010, 0x0010): (b"PN", "DOE^JANE"),
    (0x0010, 0x0020): (b"LO", "ID-0042"),
    (0x0010, 0x0030): (b"DA", "19700131"),
    (0x0010, 0x0040): (b"CS", "F"),
    (0x0018, 0x0050): (b"DS", "5"),
    (0x0018, 0x1063): (b"DS", "125"),
    (0x0020, 0x0011): (b"IS", "3"),
    (0x0020, 0x0032): (b"DS", "-160\\-120\\40"),
    (0x0020, 0x0037): (b"DS", "1\\0\\0\\0\\1\\0"),
    (0x0020, 0x1041): (b"DS", "40"),
    (0x0028, 0x0002): (b"US", us(1)),
    (0x0028, 0x0004): (b"CS", "MONOCHROME2"),
    (0x0028, 0x0008): (b"IS", str(frames)),
    (0x0028, 0x0010): (b"US", us(h)),
    (0x0028, 0x0011): (b"US", us(w)),
    (0x0028, 0x0030): (b"DS", "0.5\\0.8"),
    (0x0028, 0x0100): (b"US", us(16)),
    (0x0028, 0x0101): (b"US", us(16)),
    (0x0028, 0x0102): (b"US", us(15)),
    (0x0028, 0x0103): (b"US", us(1)),
    (0x0028, 0x1050): (b"DS", "60"),
    (0x0028, 0x1051): (b"DS", "300"),
    (0x0028, 0x1052): (b"DS", "1000"),
    (0x0028, 0x1053): (b"DS", "2"),
    (0x7FE0, 0x0010): (b"OW", bytes(pixels)),
}
data = b"".join(element(g, n, vr, v) for (g, n), (vr, v) in sorted(elements.items()))
open(folder + "/ct16.dcm", "wb").write(bytes(128) + b"DICM" + meta + data)
PY


# Two CT series in one folder tree, and a medium of the first one.
python3 "$root/tools/write_test_series.py" "$work/study" "$work/medium"
dcmmkdir -q +I +r +id "$work/medium" +D "$work/medium/DICOMDIR" DIR1 || fail "dcmmkdir could not write the DICOMDIR"
mkdir -p "$work/no-images"

checked=0

echo "== refusals"
# Each: expected exit status, a text of its message, then the arguments;
# nothing on stdout and no window.
refusals=(
  "2|unknown option --bogus|--bogus"
  "2|--frame needs a DICOM input file|--frame 2"
  "3|cannot open|$work/absent.dcm"
  "3|--frame applies to DICOM files only|--frame 2 $work/one.pgm"
  "3|no image in the input (0 files: 0 series)|$work/no-images"
  "2|--frame applies to one input file|--frame 2 $work/one.pgm $work/one.pgm"
  "4|cannot load the library|--library $work/absent.so"
  "6|cannot open a window|--library $library"
)
printf 'P5 20 20 255\n%400s' '' >"$work/one.pgm"
for entry in "${refusals[@]}"; do
  IFS='|' read -r expected message arguments <<<"$entry"
  read -ra args <<<"$arguments"
  status=0
  # No X server at this display number: the window cannot open.
  DISPLAY=":9999" "$viewer" "${args[@]}" >"$work/refusal.out" 2>"$work/refusal.err" </dev/null || status=$?
  ((status == expected)) || fail "zyp-view $arguments: status $status, expected $expected"
  grep -qF -- "$message" "$work/refusal.err" || fail "zyp-view $arguments: no \"$message\" in: $(cat "$work/refusal.err")"
  [[ ! -s "$work/refusal.out" ]] || fail "zyp-view $arguments wrote to stdout"
done
"$viewer" --help >"$work/help.out"
for key in "Page Up" "Page Down" "Home" "End" "Backspace" "Tab" "n and p" "q or Escape" "[ and ]" "left drag" "wheel" \
  "Space" "Delete" ", and ." "TURN L 270 FLIP V"; do
  grep -qF -- "$key" "$work/help.out" || fail "zyp-view --help does not list $key"
done

echo "== phantom"
name=phantom
input=()
start_viewer --size 480x400
# Fitted: 400 / 512.
wait_report "canvas=480x400" "--zoom 0.78125 --pan 0,0" && check_screen
step=wheel
move 100 120
xdo click 4
# The point under the cursor stays: the pan is (100 - 240, 120 - 200) x (1 - 1.25).
wait_report "--zoom 0.9765625 --pan 35,20" && check_screen
step=rotate
xdo key r
wait_report "--pan 35,20 --rotate 90" && check_screen
step=pan
drag 3 200 200 240 170
wait_report "--pan 75,-10 --rotate 90" && check_screen
step=window
# 256 pixels change the window by the width the drag starts from (400).
drag 1 300 100 332 164
wait_report "--window 140,450" && check_screen
step=flip-lens
move 150 260
xdo key h key l
wait_report "--rotate 90 --flip h" "--lens " "--lens-factor 2" && check_screen
step=lens-factor
move 300 220
xdo key bracketright
wait_report "--lens-factor 3" && check_screen
step=bone-bicubic
xdo key 3 key b
wait_report "--bicubic 0.9765625" "--window 400,1800" && check_screen
step=reset
xdo key BackSpace
wait_report "| --display 480x400 --zoom 0.78125 --pan 0,0" && check_screen
step=resize
xdo windowsize --sync "$window" 600 $((300 + 40))
wait_report "canvas=600x300" "--zoom 0.5859375 --pan 0,0" && check_screen
quit_viewer

echo "== 16-bit DICOM, 3 frames"
name=ct16
input=("$work/ct16.dcm")
start_viewer --size 320x240
# 320 x 240 shown at 1:1, in real units.
wait_report "canvas=320x240" "--zoom 1 --pan 0,0" && check_screen
[[ "$(last_report)" != *"--window"* ]] || fail "start: the file's window is not the default"
step=auto-turn
xdo key a key t
wait_report "--rotate 270 --auto-window" && check_screen
step=wheel-out
move 60 200
# Of several frames the wheel steps through them; with Ctrl it zooms.
xdo keydown ctrl click 5 keyup ctrl
# Turned, 240 x 320 fits by 0.75; a notch down shrinks that by 1.25.
wait_report "--zoom 0.60000000000000009 --pan -20,16" && check_screen
step=pan-middle
drag 2 100 100 90 125
wait_report "--pan -30,41" && check_screen
step=flip-vertical-window
xdo key v
drag 1 160 120 96 120
# A clockwise turn mirrored top to bottom is the counter-clockwise one
# mirrored left to right; the window drag starts from the automatic window.
wait_report "--rotate 90 --flip h" "--window " && check_screen
step=lens
move 100 130
xdo key l
wait_report "--lens " && check_screen
step=half-turn
xdo key l key BackSpace key r key r
wait_report "| --display 320x240 --zoom 1 --pan 0,0 --flip vh" && check_screen
step=frame-2
before="$(pictures)"
xdo key Next
wait_report "frame=2 " "--flip vh" "--frame 2" && check_screen
step=frame-3
xdo key Next
wait_report "frame=3 " "--frame 3" && check_screen
step=back-to-frame-2
# There is no fourth frame: Page Down stays, Page Up goes back.
xdo key Next key Prior
wait_report "frame=2 " "--frame 2" && check_screen
[[ "$(pictures)" == "$((before + 3))" ]] || fail "$name $step: $(pictures) pictures, expected $((before + 3))"
quit_viewer

echo "== values under the cursor, orientation words, ruler, overlays, invert, cine and save"
name=ct16-tools
saves="$work/saves"
mkdir -p "$saves"
printf 'mine' >"$saves/zyp-view-1.png"
cd "$saves"
start_viewer --size 320x240
step=cursor
# At 1:1 upright, image-area pixel (187, 85) is the image's own; the file
# gives its stored and real value and its place in the patient.
move 187 85
wait_report 'status="X 187 Y 85 STORED -478 REAL 44 HU; PATIENT -10.4,-77.5,40.0 MM;' && check_screen
step=cursor-mirrored
# Mirrored left to right the pixel lies at 320 - 1 - 187; half turned also at 240 - 1 - 85.
xdo key h
move 132 85
wait_report 'status="X 187 Y 85 STORED -478 REAL 44 HU' "--flip h" && check_screen
step=cursor-half-turn
xdo key v
move 132 154
wait_report 'status="X 187 Y 85 STORED -478 REAL 44 HU' "TURN 180" "--flip vh" && check_screen
step=orientation-words
xdo key BackSpace key r key r key r key v
wait_report "TURN L 270 FLIP V" && check_screen
step=ruler
xdo key BackSpace key m
drag 1 40 40 140 90
# 100 columns of 0.8 mm and 50 rows of 0.5 mm.
wait_report "RULER 83.8 MM" "--ruler 40.5,40.5,140.5,90.5" && check_screen
step=ruler-turned-zoomed
xdo key t key plus
wait_report "--rotate 270" "RULER 83.8 MM" "--ruler 40.5,40.5,140.5,90.5" && check_screen
step=ruler-cleared
xdo key Delete
wait_report "MEASURE: DRAG A RULER" && check_screen
[[ "$(last_report)" != *"--ruler"* ]] || fail "$name $step: the ruler is still drawn"
step=overlays-off-inverted
xdo key o key i
wait_report "--invert" && check_screen
[[ "$(last_report)" != *"--overlays"* ]] || fail "$name $step: the overlays are still drawn"
step=cine
# The file's Frame Time of 125 ms is 8 frames a second; the frames loop.
xdo key o key m key BackSpace key space
wait_report "PLAYING 8/S" "frame=3 " && wait_report "PLAYING 8/S" "frame=1 "
xdo key space
wait_report "CINE 8/S" && check_screen
step=cine-rate
xdo key period
wait_report "CINE 10/S"
xdo key comma key comma
wait_report "CINE 5/S"
step=save
# zyp-view-1.png is taken: the save goes to zyp-view-2.png and leaves it.
xdo key s
wait_report "SAVED zyp-view-2.png" && {
  grep -qx "zyp-view: saved zyp-view-2.png" "$work/view.out" || fail "$name $step: no line naming the saved file"
  options="$(last_report)"
  options="${options#*| }"
  read -ra opts <<<"$options"
  "$display_program" --library "$library" -o "$work/save-expected.png" "${input[@]}" "${opts[@]}" >/dev/null &&
    python3 "$root/tools/compare_png_pixels.py" "$saves/zyp-view-2.png" "$work/save-expected.png" >/dev/null ||
    fail "$name $step: the saved PNG differs from zyp-display $options"
  [[ "$(cat "$saves/zyp-view-1.png")" == "mine" ]] || fail "$name $step: zyp-view-1.png was replaced"
}
quit_viewer
cd "$root"

# Files written by other software, from python3-pydicom's test set.
pydicom_files=/usr/lib/python3/dist-packages/pydicom/data/test_files
if [[ ! -f "$pydicom_files/CT_small.dcm" ]]; then
  fail "no $pydicom_files/CT_small.dcm (Debian: python3-pydicom)"
else
  echo "== a CT file of pydicom's set"
  name=ct-small
  input=("$pydicom_files/CT_small.dcm")
  start_viewer
  # 128 x 128 opens at the smallest default area, 512 x 512, fitted.
  wait_report "canvas=512x512" "--zoom 4 --pan 0,0" && check_screen
  step=wheel-window-lens
  move 200 100
  xdo click 4
  drag 1 200 100 230 80
  move 150 150
  xdo key l
  wait_report "--zoom 5 " "--window " "--lens " && check_screen
  quit_viewer

  echo "== an RGB file of 2 frames, RLE, of pydicom's set"
  name=rgb-rle
  input=("$pydicom_files/SC_rgb_rle_2frame.dcm")
  start_viewer --size 320x240
  wait_report "canvas=320x240" "--zoom 2.3999999999999999" && check_screen
  step=frame-2-flip-window
  xdo key Next key h
  drag 1 100 100 80 150
  wait_report "frame=2 " "--flip h --window " "--frame 2" && check_screen
  quit_viewer

  echo "== a 10 x 10 dose grid of 15 frames, 32-bit, of pydicom's set"
  name=rtdose
  input=("$pydicom_files/rtdose.dcm")
  start_viewer --size 320x240
  wait_report "canvas=320x240" "--zoom 24 " && check_screen
  step=frame-3-turned-bicubic
  xdo key Next key Next key t key b
  wait_report "frame=3 " "--bicubic 24 " "--rotate 270" "--frame 3" && check_screen
  step=stored-value
  # The 32-bit samples reach the library as 16 bits; the status still names
  # the file's own stored value of the pixel it names, the Dose Grid Scaling
  # its slope.
  move 150 100
  if wait_report "frame=3 " 'status="X '; then
    read -r column row stored < <(sed -n 's/.*status="X \([0-9]*\) Y \([0-9]*\) STORED \([-0-9]*\).*/\1 \2 \3/p' <<<"$(last_report)") || true
    # DCMTK's dump gives the pixel data as 16-bit words, the low one first.
    expected="$(dcmdump +L +P 7fe0,0010 "${input[0]}" 2>/dev/null |
      python3 -c '
import sys
words = [int(w, 16) for w in sys.stdin.read().split()[2].split("\\")]
column, row = int(sys.argv[1]), int(sys.argv[2])
index = (2 * 10 + row) * 10 + column  # the third frame of 10 x 10
print(words[2 * index] | words[2 * index + 1] << 16)
' "$column" "$row" || true)"
    # Scaled from 795000..1254000 to 16 bits, a sample is kept to within half
    # of 459000 / 65535.
    [[ -n "$stored" && -n "$expected" ]] && ((stored - expected <= 4 && expected - stored <= 4)) ||
      fail "$name $step: pixel $column,$row stored $stored, the file holds $expected"
  fi
  quit_viewer
fi


echo "== a folder of two series"
name=series
input=("$work/study")
start_viewer --size 400x300
# The first picture may come before the folder is read through; the report
# says "reading" until it is.
wait_report "frame=1 series=1/2 status=" "--series 1 --slice 1" && check_screen
grep -qF "14 files: 2 series, 1 non-image file skipped, 1 unreadable file skipped" "$work/view.err" ||
  fail "$name: no summary on the terminal: $(cat "$work/view.err")"
step=down
xdo key Down
wait_report "frame=2 series=1/2 " "--series 1 --slice 2" && check_screen
step=wheel
move 200 150
xdo click 5
wait_report "frame=3 " "--series 1 --slice 3" && check_screen
step=ctrl-wheel-zooms
xdo keydown ctrl click 4 keyup ctrl
wait_report "frame=3 " "--zoom 4.6875 " "--series 1 --slice 3" && check_screen
step=turn-end
xdo key t key End
# The turn and zoom stay from slice to slice.
wait_report "frame=8 " "--zoom 4.6875 " "--rotate 270" "--series 1 --slice 8" && check_screen
step=page-up-window
xdo key Prior
drag 1 200 150 230 120
wait_report "frame=7 " "--window " "--series 1 --slice 7" && check_screen
step=home
xdo key Home
wait_report "frame=1 " "--rotate 270" "--window " "--series 1 --slice 1" && check_screen
step=every-slice
for slice in 2 3 4 5 6 7 8; do
  xdo key Next
  wait_report "frame=$slice " "--series 1 --slice $slice" && check_screen
done
step=next-series
xdo key n
wait_report "frame=1 series=2/2 " "--rotate 270" "--series 2 --slice 1" && check_screen
step=series-list
xdo key Tab
# The list takes the right of the window; the image area is the rest.
wait_report "canvas=144x300 " "--display 144x300 " "--series 2 --slice 1" && check_screen
step=list-click
move $((144 + 20)) 5
xdo click 1
wait_report "series=1/2 " "--display 144x300 " "--series 1 --slice 1" && check_screen
step=list-off-backspace
xdo key Tab key BackSpace key p
wait_report "canvas=400x300 " "| --display 400x300 --zoom 3.75 --pan 0,0 " "--series 1 --slice 1" && check_screen
step=cine-slices
# Cine steps the series' slices, from the last back to the first.
xdo key End key space
wait_report "PLAYING 10/S" "frame=1 " && wait_report "PLAYING 10/S" "frame=2 "
xdo key space
wait_report "CINE 10/S" && check_screen
quit_viewer

echo "== a DICOMDIR"
name=dicomdir
input=("$work/medium/DICOMDIR")
start_viewer --size 300x300
wait_report "frame=1 series=1/1 status=" "--series 1 --slice 1" && check_screen
step=end
xdo key End
wait_report "frame=8 " "--series 1 --slice 8" && check_screen
quit_viewer

echo "== a folder dropped on the window"
# xdotool cannot drag and drop: the window's test hook (F9 with
# ZYP_VIEW_TEST_DROP) puts the drop events SDL makes into its queue.
name=drop
input=("$work/ct16.dcm")
ZYP_VIEW_TEST_DROP="$work/study" start_viewer --size 320x240
wait_report "frame=1 " && check_screen
step=dropped
xdo key F9
input=("$work/study")
wait_report "frame=1 series=1/2 status=" "--series 1 --slice 1" && check_screen
step=dropped-down
xdo key Down
wait_report "frame=2 " "--series 1 --slice 2" && check_screen
quit_viewer

echo "$checked screens compared"
if ((failed)); then
  echo "run_viewer_tests: FAILED" >&2
  exit 1
fi
echo "run_viewer_tests: all passed"
