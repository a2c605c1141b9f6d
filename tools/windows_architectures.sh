# Sourced by tools/build_windows.sh and tools/run_wine_tests.sh (with $root set to
# the source tree): the architectures the Windows DLL is built for and where
# each one's build goes.

windows_architectures=(x86_64 i686)

# Sets win_arch, win_triplet (the mingw-w64 tool prefix), win_toolchain and
# win_build (the build folder) for the architecture named by $1.
use_windows_architecture() {
  case "$1" in
    x86_64) win_build="$root/build-windows" ;;
    i686) win_build="$root/build-windows-i686" ;;
    *)
      echo "unknown Windows architecture '$1' (known: ${windows_architectures[*]})" >&2
      return 1
      ;;
  esac
  win_arch="$1"
  win_triplet="$1-w64-mingw32"
  win_toolchain="$root/cmake/mingw-w64-$1.cmake"
}

# The architectures named on a command line, or all of them; fails on an unknown one.
select_windows_architectures() {
  selected_architectures=("$@")
  ((${#selected_architectures[@]})) || selected_architectures=("${windows_architectures[@]}")
  local arch
  for arch in "${selected_architectures[@]}"; do
    use_windows_architecture "$arch" || return 1
  done
}
