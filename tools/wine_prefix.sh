# Sourced by the Wine proofs (tools/run_wine_tests.sh, tools/run_installer_tests.sh):
# finds Wine's loaders and server, and starts one fresh temporary prefix that is
# removed when the script exits.

# The first of the arguments that names a command, as a path.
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

# Sets wine64 and wineserver, or exits; $1 names the calling script in messages.
# Neither loader is on PATH on every distribution; "wine" may be a wrapper that
# picks one by the program's bitness.
find_wine64() {
  wine64="$(find_first "${WINE:-}" wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64 \
    /opt/wine-stable/bin/wine64 /opt/wine-devel/bin/wine64 wine)" || {
    echo "$1: no 64-bit Wine loader found (Debian: wine64)" >&2
    exit 1
  }
  local wine_dir
  wine_dir="$(dirname "$wine64")"
  wineserver="$(find_first "${WINESERVER:-}" "$wine_dir/wineserver" "$wine_dir/wineserver64" wineserver)" || {
    echo "$1: no wineserver found next to $wine64" >&2
    exit 1
  }
}

# Prints the 32-bit loader, or says it is missing and fails; $1 as above.
find_wine32() {
  find_first "${WINE32:-}" /usr/lib/wine/wine /usr/lib/i386-linux-gnu/wine/wine \
    /opt/wine-stable/bin/wine /opt/wine-devel/bin/wine wine || {
    echo "$1: no 32-bit Wine loader found (Debian: wine32:i386)" >&2
    return 1
  }
}

# A fresh 64-bit prefix (it runs 32-bit programs too) named after $1, with one
# server for the whole run so every later start is quick; removed at exit.
start_wine_prefix() {
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
  export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko installer prompts in a fresh prefix.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  trap stop_wine_prefix EXIT
  # Neither the server nor the services wineboot starts may hold the script's output open.
  "$wineserver" -p </dev/null >/dev/null 2>&1
  timeout --kill-after=10 900 "$wine64" wineboot --init </dev/null >/dev/null 2>&1 ||
    { echo "$1: wineboot failed" >&2; exit 1; }
}

stop_wine_prefix() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
