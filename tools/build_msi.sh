#!/usr/bin/env bash
# Builds the Windows installer ZYPDynamicOperations-<version>-x64.msi with wixl
# (Debian: wixl) from the cross build.
#   tools/build_msi.sh [windows build] [linux build] [output folder] [product version]
#   defaults: build-windows/, build/, <windows build>/installer, the version in
#   the DLL's version resource (another one only for testing upgrades).
# The registry entries are table data: the Linux module registers itself with
# zyp-regsvr into a registry file of its own, and every entry its
# DllRegisterServer wrote becomes one row, the module's path replaced by the
# installed DLL's. Both builds are brought up to date for the files it takes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win_build="${1:-$root/build-windows}"
linux_build="${2:-$root/build}"
out="${3:-$win_build/installer}"
jobs="$(nproc 2>/dev/null || echo 2)"
((jobs > 4)) && jobs=4

command -v wixl >/dev/null || { echo "build_msi: wixl is needed (Debian: wixl)" >&2; exit 1; }
if [[ ! -f "$win_build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$win_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZYP_BUILD_BENCH=OFF >/dev/null
fi
if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$win_build" -j "$jobs" --target ZYPDynamicOperations zyp-display >/dev/null
cmake --build "$linux_build" -j "$jobs" --target ZYPDynamicOperations zyp-regsvr >/dev/null

dll64="$win_build/ZYPDynamicOperations.dll"
module="$(realpath "$linux_build/libZYPDynamicOperations.so")"
version="${4:-$(python3 "$root/tools/read_pe_version.py" "$dll64" | sed -n 's/^ProductVersion: //p')}"
[[ -n "$version" ]] || { echo "build_msi: no product version in $dll64" >&2; exit 1; }

# wixl takes its sources by names relative to the folder it runs in.
mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$out/msi-$version"
rm -rf "$stage"
mkdir -p "$stage/x64"
cp "$dll64" "$win_build/tools/zyp-display/zyp-display.exe" "$stage/x64/"
cp "$root/README.md" "$root/include/ZYPDynamicOperations.h" "$root/tools/msi/ZYPDynamicOperations.wxs" "$stage/"

ZYP_REGISTRY_FILE="$stage/registry.reg" "$linux_build/tools/zyp-regsvr/zyp-regsvr" -s "$module"
python3 "$root/tools/msi/registry_wxi.py" "$stage/registry.reg" "$module" dll64 reg64_ >"$stage/registry64.wxi"

msi="$out/ZYPDynamicOperations-$version-x64.msi"
(cd "$stage" && wixl -a x64 -D Version="$version" -o "$msi" ZYPDynamicOperations.wxs)
rm -rf "$stage"
echo "built: $msi"
