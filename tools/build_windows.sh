#!/usr/bin/env bash
# Cross-builds the Windows DLL (ZYPDynamicOperations.dll), the unit tests, the COM
# client and the digest program with mingw-w64.
#   tools/build_windows.sh [build folder]     default: build-windows/
# Run as root on a fresh machine, it first installs the missing Debian packages.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-windows}"

bash "$root/tools/install_packages.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DZYP_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"
echo "built: $build/ZYPDynamicOperations.dll"
