#!/usr/bin/env bash
# Proves the Windows installer under Wine, in one fresh temporary prefix:
#   1. both DLLs, zyp-display.exe and zyp-view.exe carry the project's version resource;
#   2. an older package installs silently, and this one over it leaves one
#      installation, of this version; so does a rebuilt package of this version;
#   3. every file is in its program folder, the viewer in the Start menu, and the 64-bit and the 32-bit
#      registry view each hold exactly the entries that the DLL installed for
#      that view writes with its own DllRegisterServer;
#   4. the 64-bit and the 32-bit COM client create every class through the
#      installed registration, and the installed zyp-display.exe runs through it,
#      on the phantom and on a JPEG-LS DICOM file, and the installed zyp-view.exe
#      starts;
#   5. a silent uninstall leaves no class key or ProgID key in either view, no
#      installed file, folder or shortcut and no entry in the list of installed programs.
#
#   tools/run_installer_tests.sh
# The installers are built first (tools/build_msi.sh, which brings the Windows
# builds and the Linux build in $ZYP_LINUX_BUILD, default build/, up to date).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/windows_architectures.sh"
declare -A build
for arch in x86_64 i686; do
  use_windows_architecture "$arch"
  build[$arch]="$win_build"
done
results="${build[x86_64]}/installer-test"
rm -rf "$results"
mkdir -p "$results"

# This version and an older one of the same package, for the upgrade.
bash "$root/tools/build_msi.sh" "$results"
bash "$root/tools/build_msi.sh" "$results" 0.9.0 >/dev/null
# A second build of this version: a package of its own, the same product.
bash "$root/tools/build_msi.sh" "$results/rebuilt" >/dev/null
for arch in x86_64 i686; do
  cmake --build "${build[$arch]}" -j "${ZYP_JOBS:-4}" --target windows_client >/dev/null
done
version="$(python3 "$root/tools/read_pe_version.py" "${build[x86_64]}/ZYPDynamicOperations.dll" |
  sed -n 's/^ProductVersion: //p')"
msi="$results/ZYPDynamicOperations-$version-x64.msi"
older_msi="$results/ZYPDynamicOperations-0.9.0-x64.msi"

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

echo "== 1. version resources"
check_version_resource() {
  local file="$1" machine="$2" fields
  fields="$(python3 "$root/tools/read_pe_version.py" "$file")" || { fail "no version resource in $file"; return; }
  local expected=(
    "Machine: $machine"
    "FixedFileVersion: $version.0"
    "FixedProductVersion: $version.0"
    "FileVersion: $version"
    "ProductVersion: $version"
    "ProductName: ZYPDynamicOperations"
    "OriginalFilename: $(basename "$file")"
  )
  local line
  for line in "${expected[@]}"; do
    grep -qxF "$line" <<<"$fields" || fail "$(basename "$file"): no \"$line\" in its version resource"
  done
  grep -qE '^FileDescription: .+' <<<"$fields" || fail "$(basename "$file"): no file description"
}
check_version_resource "${build[x86_64]}/ZYPDynamicOperations.dll" x64
check_version_resource "${build[i686]}/ZYPDynamicOperations.dll" x86
check_version_resource "${build[x86_64]}/tools/zyp-display/zyp-display.exe" x64
check_version_resource "${build[x86_64]}/tools/zyp-view/zyp-view.exe" x64

source "$root/tools/wine_prefix.sh"
find_wine64 run_installer_tests
wine32="$(find_wine32 run_installer_tests)" || exit 1
start_wine_prefix zyp-installer
# A hung Wine process must not hang CI.
run_wine() { timeout --kill-after=10 300 "$wine64" "$@"; }
run_wine32() { timeout --kill-after=10 300 "$wine32" "$@"; }

# Windows paths of the packages and of the installed files.
to_windows() { echo "Z:${1//\//\\}"; }
# Per architecture: the Wine loader, regsvr32 and registry view of its bitness,
# the installed DLL and the COM client.
declare -A loader=([x86_64]=run_wine [i686]=run_wine32)
declare -A regsvr32=([x86_64]='C:\windows\system32\regsvr32.exe' [i686]='C:\windows\syswow64\regsvr32.exe')
declare -A view=([x86_64]=64 [i686]=32)
declare -A installed_dll=(
  [x86_64]='C:\Program Files\ZYPDynamicOperations\ZYPDynamicOperations.dll'
  [i686]='C:\Program Files (x86)\ZYPDynamicOperations\ZYPDynamicOperations.dll'
)
program_files64="$WINEPREFIX/drive_c/Program Files/ZYPDynamicOperations"
program_files32="$WINEPREFIX/drive_c/Program Files (x86)/ZYPDynamicOperations"
declare -A installed_files=(
  ["$program_files64"]="ZYPDynamicOperations.dll ZYPDynamicOperations.tlb zyp-display.exe zyp-view.exe README.md include/ZYPDynamicOperations.h
    include/ZYPDynamicOperations.idl dotnet/ZYPDynamicOperations.cs dotnet/ZYPDynamicOperations.Interop.cs dotnet/ComServer.cs
    licenses/DCMTK.txt licenses/OpenJPEG.txt licenses/libpng.txt licenses/zlib.txt licenses/mingw-w64.txt
    licenses/GCC-runtime.txt"
  ["$program_files32"]="ZYPDynamicOperations.dll ZYPDynamicOperations.tlb"
)
client() { local arch="$1"; shift; "${loader[$arch]}" "${build[$arch]}/tests/windows_client/windows_client.exe" "$@"; }
class_keys=(
  'CLSID\{3460C9A7-EB87-4AFE-94B8-653167077015}'
  'CLSID\{D32FA578-1D2E-4706-9CCC-F10374B94AA1}'
  'CLSID\{A2C4F9E0-FBF0-4588-B8B0-EC4F7B24CD95}'
  'CLSID\{B647A2C1-7502-4971-95B1-264E25DC653A}'
  'ZYPDynamicOperations'
  'ZYPDynamicOperations.1'
)

# Everything below the class and ProgID keys in one registry view (64 or 32),
# as text; an absent key is one line saying so.
export_view() {
  local bits="$1" key
  for key in "${class_keys[@]}"; do
    if run_wine reg export "HKCR\\$key" 'C:\export.reg' /y "/reg:$bits" >/dev/null 2>&1; then
      iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/export.reg" | tr -d '\r' | sed '1d;/^$/d'
    else
      echo "absent: $key"
    fi
  done
}
export_views() {
  local v
  for v in 64 32; do export_view "$v" >"$results/$1-$v.txt"; done
}
# Exports both views as $results/<stage>-<view>.txt and fails unless neither
# holds a class or ProgID key.
expect_no_keys() {
  local stage="$1" after="$2" v
  export_views "$stage"
  for v in 64 32; do
    (($(grep -c '^absent' "$results/$stage-$v.txt") == ${#class_keys[@]})) ||
      fail "$v-bit view: keys left after $after (see $results/$stage-$v.txt)"
  done
}
# Each installed DLL's DllRegisterServer (with /u DllUnregisterServer), through
# the regsvr32 of its bitness.
self_register() {
  local arch
  for arch in x86_64 i686; do
    "${loader[$arch]}" "${regsvr32[$arch]}" "$@" /s "${installed_dll[$arch]}" ||
      fail "$arch regsvr32 $* /s of the installed DLL (status $?)"
  done
}
installations() {
  run_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    grep -cE '^\s+DisplayName\s+REG_SZ\s+ZYPDynamicOperations$' || true
}

echo "== 2. silent install of 0.9.0, then $version over it, then a rebuilt $version"
run_wine msiexec /i "$(to_windows "$older_msi")" /qn || fail "msiexec /i 0.9.0 (status $?)"
(($(installations) == 1)) || fail "0.9.0 is not installed once"
run_wine msiexec /i "$(to_windows "$msi")" /qn || fail "msiexec /i $version (status $?)"
count="$(installations)"
((count == 1)) || fail "$count installations after installing $version over 0.9.0"
run_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
  grep -qE "^\s+DisplayVersion\s+REG_SZ\s+$version$" || fail "the installed version is not $version"
# Windows refuses a rebuilt package of an installed product (1638); Wine takes it as a maintenance run.
status=0
run_wine msiexec /i "$(to_windows "$results/rebuilt/$(basename "$msi")")" /qn || status=$?
((status == 0 || status == 1638)) || fail "msiexec /i of the rebuilt $version (status $status)"
count="$(installations)"
((count == 1)) || fail "$count installations after installing a rebuilt $version"

echo "== 3. files and registry entries"
for folder in "$program_files64" "$program_files32"; do
  for f in ${installed_files[$folder]}; do
    [[ -f "$folder/$f" ]] || fail "not installed: $folder/$f"
  done
done
# The viewer's Start menu shortcut, for every user.
start_menu_shortcut() { find "$WINEPREFIX/drive_c" -ipath '*/Start Menu/Programs/ZYPDynamicOperations/zyp-view.lnk'; }
[[ -n "$(start_menu_shortcut)" ]] || fail "no Start menu shortcut to zyp-view"
cmp -s "$program_files64/ZYPDynamicOperations.dll" "${build[x86_64]}/ZYPDynamicOperations.dll" ||
  fail "the installed 64-bit DLL is not the built one"
cmp -s "$program_files32/ZYPDynamicOperations.dll" "${build[i686]}/ZYPDynamicOperations.dll" ||
  fail "the installed 32-bit DLL is not the built one"
export_views installed
# Each installed DLL's own unregistration and registration, by the regsvr32 of
# its bitness; both first unregister, so nothing the installer wrote is left.
self_register /u
expect_no_keys unregistered DllUnregisterServer
self_register
export_views self-registered
for v in 64 32; do
  # The ProgID keys are shared by both views; the 32-bit view sees only the class keys apart.
  missing="$(grep '^absent' "$results/installed-$v.txt" || true)"
  [[ "$v" == 32 ]] && missing="$(grep '^absent: CLSID' <<<"$missing" || true)"
  [[ -z "$missing" ]] || fail "$v-bit view: keys missing after the install: $(tr '\n' ' ' <<<"$missing")"
  diff -u "$results/self-registered-$v.txt" "$results/installed-$v.txt" >"$results/registry-$v.diff" ||
    fail "$v-bit view: the installer's entries differ from DllRegisterServer's (see $results/registry-$v.diff)"
  echo "$v-bit view: $(grep -c '=' "$results/installed-$v.txt") values equal DllRegisterServer's"
done
grep -qF 'Program Files (x86)' "$results/installed-32.txt" || fail "the 32-bit view does not name the 32-bit DLL"

echo "== 4. COM clients and zyp-display.exe through the installation"
for arch in x86_64 i686; do
  client "$arch" registered "${installed_dll[$arch]}" >/dev/null || fail "$arch client checks on the installed DLL"
  # The client leaves another program's key below a class key, for its own
  # unregistration test; an installer removes only what it wrote, so it goes here.
  run_wine reg delete 'HKCR\CLSID\{D32FA578-1D2E-4706-9CCC-F10374B94AA1}\InprocServer32\Added' /f \
    "/reg:${view[$arch]}" >/dev/null 2>&1 || fail "the $arch client's extra key was not there to remove"
done
display='C:\Program Files\ZYPDynamicOperations\zyp-display.exe'
run_wine "$display" --version | tr -d '\r' | grep -qx "zyp-display $version" ||
  fail "installed zyp-display.exe --version"
run_wine "$display" --sheet -o 'C:\sheet.png' >/dev/null || fail "installed zyp-display.exe --sheet through the registered DLL"
[[ -s "$WINEPREFIX/drive_c/sheet.png" ]] || fail "installed zyp-display.exe wrote no sheet"
# DICOM with every library it links: the installed program needs no file beside it.
jpeg_ls="$(dpkg-query -L python3-pydicom 2>/dev/null | grep '/test_files/MR_small_jpeg_ls_lossless\.dcm$' || true)"
if [[ -n "$jpeg_ls" ]]; then
  cp "$jpeg_ls" "$WINEPREFIX/drive_c/jpeg-ls.dcm"
  run_wine "$display" -o 'C:\dicom.png' 'C:\jpeg-ls.dcm' >/dev/null || fail "installed zyp-display.exe on a JPEG-LS DICOM"
  [[ -s "$WINEPREFIX/drive_c/dicom.png" ]] || fail "installed zyp-display.exe wrote no picture of a DICOM file"
else
  fail "no test files of python3-pydicom"
fi
run_wine 'C:\Program Files\ZYPDynamicOperations\zyp-view.exe' --version | tr -d '\r' | grep -qx "zyp-view $version" ||
  fail "installed zyp-view.exe --version"

echo "== 5. silent uninstall"
run_wine msiexec /x "$(to_windows "$msi")" /qn || fail "msiexec /x (status $?)"
for arch in x86_64 i686; do
  client "$arch" unregistered || fail "$arch client finds classes after the uninstall"
done
expect_no_keys uninstalled "the uninstall"
for folder in "$program_files64" "$program_files32"; do
  [[ ! -e "$folder" ]] || fail "left after the uninstall: $folder: $(cd "$folder" && find . | tr '\n' ' ')"
done
[[ -z "$(start_menu_shortcut)" ]] || fail "the Start menu shortcut is left after the uninstall"
count="$(installations)"
((count == 0)) || fail "$count installations listed after the uninstall"

if ((failed)); then
  echo "run_installer_tests: FAILED" >&2
  exit 1
fi
echo "run_installer_tests: all passed"
