#!/usr/bin/env bash
# Cross-builds the Windows DLL (ZYPDynamicOperations.dll), the unit tests, the COM
# client, the digest program, zyp-display.exe and zyp-view.exe with mingw-w64, for each
# architecture asked for (default: all):
#   tools/build_windows.sh [x86_64] [i686]
# x86_64 builds in build-windows/, i686 (32-bit) in build-windows-i686/.
# Run as root on a fresh machine, it first installs the missing Debian packages.
# ZYP_JOBS sets the number of parallel compile jobs (default: all processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/windows_architectures.sh"
select_windows_architectures "$@"

bash "$root/tools/install_packages.sh"
# DCMTK, OpenJPEG and libpng for the programs, once per machine (a cache outside the tree).
bash "$root/tools/build_windows_dicom_libraries.sh" "${selected_architectures[@]}"

jobs="${ZYP_JOBS:-$(nproc 2>/dev/null || echo 2)}"
for arch in "${selected_architectures[@]}"; do
  use_windows_architecture "$arch"
  echo "== Windows $win_arch in $win_build"
  cmake -S "$root" -B "$win_build" \
    -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DZYP_BUILD_BENCH=OFF
  cmake --build "$win_build" -j "$jobs"
  echo "built: $win_build/ZYPDynamicOperations.dll"
done
