#!/usr/bin/env bash
# Builds the Windows installer ZYPDynamicOperations-<version>-x64.msi with wixl
# (Debian: wixl): the 64-bit and the 32-bit DLL, each with its type library
# file, zyp-display.exe and zyp-view.exe (64-bit) with a Start menu shortcut to
# the viewer, the public header, the IDL, the .NET binding's sources, the README
# and the licences of the libraries linked into them, for 64-bit Windows.
#   tools/build_msi.sh [output folder] [product version]
#   defaults: build-windows/installer, the version in the DLL's version resource
#   (another one only for testing upgrades).
# The registry entries are table data: the Linux module registers itself with
# zyp-regsvr into a registry file of its own, and every entry its
# DllRegisterServer wrote becomes one row, the module's path replaced by the
# installed DLL's: for the 64-bit DLL all of them, for the 32-bit one its class
# keys, which Windows keeps apart in the 32-bit view (the ProgID keys are shared). The Windows builds (tools/windows_architectures.sh)
# and the Linux build in $ZYP_LINUX_BUILD (default build/) are brought up to date
# for the files it takes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/windows_architectures.sh"
linux_build="${ZYP_LINUX_BUILD:-$root/build}"
jobs="${ZYP_JOBS:-4}"

command -v wixl >/dev/null || { echo "build_msi: wixl is needed (Debian: wixl)" >&2; exit 1; }
# Sets build_<arch> to each Windows build folder, configured and up to date.
for arch in x86_64 i686; do
  use_windows_architecture "$arch"
  if [[ ! -f "$win_build/CMakeCache.txt" ]]; then
    cmake -S "$root" -B "$win_build" -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DZYP_BUILD_BENCH=OFF >/dev/null
  fi
  # The viewer ships in its 64-bit build only.
  targets=(ZYPDynamicOperations zyp-display)
  [[ "$arch" == x86_64 ]] && targets+=(zyp-view)
  cmake --build "$win_build" -j "$jobs" --target "${targets[@]}" >/dev/null
  declare "build_$arch=$win_build"
done
if [[ ! -f "$linux_build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$linux_build" -j "$jobs" --target ZYPDynamicOperations zyp-regsvr >/dev/null

out="${1:-$build_x86_64/installer}"
module="$(realpath "$linux_build/libZYPDynamicOperations.so")"
version="${2:-$(python3 "$root/tools/read_pe_version.py" "$build_x86_64/ZYPDynamicOperations.dll" |
  sed -n 's/^ProductVersion: //p')}"
[[ -n "$version" ]] || { echo "build_msi: no product version in the 64-bit DLL" >&2; exit 1; }

# wixl takes its sources by names relative to the folder it runs in.
mkdir -p "$out"
out="$(cd "$out" && pwd)"
stage="$out/msi-$version"
rm -rf "$stage"
mkdir -p "$stage/x64" "$stage/x86" "$stage/dotnet"
cp "$build_x86_64/ZYPDynamicOperations.dll" "$build_x86_64/ZYPDynamicOperations.tlb" \
  "$build_x86_64/tools/zyp-display/zyp-display.exe" "$build_x86_64/tools/zyp-view/zyp-view.exe" "$stage/x64/"
cp "$build_i686/ZYPDynamicOperations.dll" "$build_i686/ZYPDynamicOperations.tlb" "$stage/x86/"
cp "$root/README.md" "$root/include/ZYPDynamicOperations.h" "$root/bindings/typelib/ZYPDynamicOperations.idl" \
  "$root/tools/msi/ZYPDynamicOperations.wxs" "$stage/"
cp "$root"/bindings/dotnet/*.cs "$stage/dotnet/"
# The licences of what is linked into the installed files: into both programs
# DCMTK, OpenJPEG, libpng and zlib (kept with their build), into every file the
# compiler's C and C++ runtime.
mkdir -p "$stage/licenses"
libraries="$(bash "$root/tools/build_windows_dicom_libraries.sh" --prefix x86_64)"
for name in DCMTK OpenJPEG libpng zlib; do
  cp "$libraries/share/licenses/$name.txt" "$stage/licenses/" ||
    { echo "build_msi: no $name licence in $libraries (tools/build_windows_dicom_libraries.sh)" >&2; exit 1; }
done
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/GCC-runtime.txt"

ZYP_REGISTRY_FILE="$stage/registry.reg" "$linux_build/tools/zyp-regsvr/zyp-regsvr" -s "$module"
python3 "$root/tools/msi/registry_wxi.py" "$stage/registry.reg" "$module" dll64 reg64_ all >"$stage/registry64.wxi"
python3 "$root/tools/msi/registry_wxi.py" "$stage/registry.reg" "$module" dll32 reg32_ classes >"$stage/registry32.wxi"

# Every version of the package shares the upgrade code, which must never change.
# The product code follows from the version, so a rebuilt package of an
# installed version is the same product and cannot be installed a second time.
upgrade_code=83A2BB15-6148-40DF-A6ED-99E7328FA57D
product_code="$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
  "$upgrade_code" "$version")"
msi="$out/ZYPDynamicOperations-$version-x64.msi"
(cd "$stage" && wixl -a x64 -D Version="$version" -D UpgradeCode="$upgrade_code" -D ProductCode="$product_code" \
  -o "$msi" ZYPDynamicOperations.wxs)
rm -rf "$stage"
echo "built: $msi"
