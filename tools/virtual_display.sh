# Sourced by the scripts that drive windows on a virtual X server (Xvfb):
#   require_display_tools NAME      exits when Xvfb, xdotool, import or python3 is missing
#   start_virtual_display FOLDER    starts Xvfb, sets DISPLAY and xvfb_pid
#   xdo ARGS...                     xdotool, bounded in time
require_display_tools() {
  local tool
  for tool in Xvfb xdotool import python3; do
    command -v "$tool" >/dev/null 2>&1 || {
      echo "$1: $tool is missing (Debian: xvfb, xdotool, imagemagick, python3)" >&2
      exit 1
    }
  done
}

start_virtual_display() {
  # A display number nobody uses: the server picks it and tells us.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do
    [[ -s "$1/display" ]] && break
    sleep 0.1
  done
  [[ -s "$1/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$1/display")"
  # DISPLAY is all the programs need; no other session's settings.
  unset WAYLAND_DISPLAY XAUTHORITY
}

# xdotool waits (--sync) for what it asked to happen; never for ever.
xdo() { timeout 20 xdotool "$@"; }
