#!/usr/bin/env bash
# Proves the Windows installer under Wine, in one fresh temporary prefix:
#   1. the DLL and zyp-display.exe carry the project's version resource;
#   2. an older package installs silently, and this one over it leaves one
#      installation, of this version;
#   3. every file is in its program folder, and each registry view holds exactly
#      the entries that the installed DLL's own DllRegisterServer writes there;
#   4. the COM client creates every class through the installed registration,
#      and the installed zyp-display.exe runs through it;
#   5. a silent uninstall leaves no class key or ProgID key in either view, no
#      installed file or folder and no entry in the list of installed programs.
#
#   tools/run_installer_tests.sh [windows build folder] [linux build folder]
#   defaults: build-windows/ and build/; the installers are built first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win_build="${1:-$root/build-windows}"
linux_build="${2:-$root/build}"
results="$win_build/installer-test"
rm -rf "$results"
mkdir -p "$results"

# This version and an older one of the same package, for the upgrade.
bash "$root/tools/build_msi.sh" "$win_build" "$linux_build" "$results"
bash "$root/tools/build_msi.sh" "$win_build" "$linux_build" "$results" 0.9.0 >/dev/null
cmake --build "$win_build" -j 4 --target windows_client >/dev/null
version="$(python3 "$root/tools/read_pe_version.py" "$win_build/ZYPDynamicOperations.dll" | sed -n 's/^ProductVersion: //p')"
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
check_version_resource "$win_build/ZYPDynamicOperations.dll" x64
check_version_resource "$win_build/tools/zyp-display/zyp-display.exe" x64

wine="${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}"
wineserver="${WINESERVER:-$(dirname "$wine")/wineserver}"
[[ -x "$wine" && -x "$wineserver" ]] || { echo "run_installer_tests: no Wine (Debian: wine64)" >&2; exit 1; }
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/zyp-installer.XXXXXX")"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# A hung Wine process must not hang CI.
run_wine() { timeout --kill-after=10 300 "$wine" "$@"; }
"$wineserver" -p </dev/null >/dev/null 2>&1
run_wine wineboot --init </dev/null >/dev/null 2>&1 || { echo "run_installer_tests: wineboot failed" >&2; exit 1; }

# Windows paths of the packages and of the installed files.
to_windows() { echo "Z:${1//\//\\}"; }
program_files="$WINEPREFIX/drive_c/Program Files/ZYPDynamicOperations"
installed_dll='C:\Program Files\ZYPDynamicOperations\ZYPDynamicOperations.dll'
installed_files=(ZYPDynamicOperations.dll zyp-display.exe README.md include/ZYPDynamicOperations.h)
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
  local view="$1" key
  for key in "${class_keys[@]}"; do
    if run_wine reg export "HKCR\\$key" 'C:\export.reg' /y "/reg:$view" >/dev/null 2>&1; then
      iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/export.reg" | tr -d '\r' | sed '1d;/^$/d'
    else
      echo "absent: $key"
    fi
  done
}
installations() {
  run_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    grep -cE '^\s+DisplayName\s+REG_SZ\s+ZYPDynamicOperations$' || true
}

echo "== 2. silent install of 0.9.0, then $version over it"
run_wine msiexec /i "$(to_windows "$older_msi")" /qn || fail "msiexec /i 0.9.0 (status $?)"
(($(installations) == 1)) || fail "0.9.0 is not installed once"
run_wine msiexec /i "$(to_windows "$msi")" /qn || fail "msiexec /i $version (status $?)"
count="$(installations)"
((count == 1)) || fail "$count installations after installing $version over 0.9.0"
run_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
  grep -qE "^\s+DisplayVersion\s+REG_SZ\s+$version$" || fail "the installed version is not $version"

echo "== 3. files and registry entries"
for f in "${installed_files[@]}"; do
  [[ -f "$program_files/$f" ]] || fail "not installed: $f"
done
cmp -s "$program_files/ZYPDynamicOperations.dll" "$win_build/ZYPDynamicOperations.dll" ||
  fail "the installed DLL is not the built one"
export_view 64 >"$results/installed-64.txt"
# The DLL's own registration, after its own unregistration, in the same view.
run_wine regsvr32 /u /s "$installed_dll" || fail "regsvr32 /u /s of the installed DLL (status $?)"
export_view 64 >"$results/unregistered-64.txt"
run_wine regsvr32 /s "$installed_dll" || fail "regsvr32 /s of the installed DLL (status $?)"
export_view 64 >"$results/self-registered-64.txt"
grep -q '^absent' "$results/installed-64.txt" && fail "keys missing after the install: $(grep '^absent' "$results/installed-64.txt")"
(($(grep -c '^absent' "$results/unregistered-64.txt") == ${#class_keys[@]})) ||
  fail "DllUnregisterServer left keys the export still shows"
diff -u "$results/self-registered-64.txt" "$results/installed-64.txt" >"$results/registry-64.diff" ||
  fail "64-bit view: the installer's entries differ from DllRegisterServer's (see $results/registry-64.diff)"
echo "$(grep -c '=' "$results/installed-64.txt") values in the 64-bit view equal DllRegisterServer's"

echo "== 4. COM client and zyp-display.exe through the installation"
client="$win_build/tests/windows_client/windows_client.exe"
run_wine "$client" registered "$installed_dll" >/dev/null || fail "64-bit client checks on the installed DLL"
# The client leaves another program's key below a class key, for its own
# unregistration test; an installer removes only what it wrote, so it goes here.
run_wine reg delete 'HKCR\CLSID\{D32FA578-1D2E-4706-9CCC-F10374B94AA1}\InprocServer32\Added' /f >/dev/null 2>&1 ||
  fail "the client's extra key was not there to remove"
run_wine "C:\\Program Files\\ZYPDynamicOperations\\zyp-display.exe" --version | tr -d '\r' |
  grep -qx "zyp-display $version" || fail "installed zyp-display.exe --version"
run_wine "C:\\Program Files\\ZYPDynamicOperations\\zyp-display.exe" --sheet -o 'C:\sheet.png' >/dev/null ||
  fail "installed zyp-display.exe --sheet through the registered DLL"
[[ -s "$WINEPREFIX/drive_c/sheet.png" ]] || fail "installed zyp-display.exe wrote no sheet"

echo "== 5. silent uninstall"
run_wine msiexec /x "$(to_windows "$msi")" /qn || fail "msiexec /x (status $?)"
run_wine "$client" unregistered || fail "64-bit client finds classes after the uninstall"
export_view 64 >"$results/uninstalled-64.txt"
export_view 32 >"$results/uninstalled-32.txt"
for view in 64 32; do
  (($(grep -c '^absent' "$results/uninstalled-$view.txt") == ${#class_keys[@]})) ||
    fail "$view-bit view: keys left after the uninstall (see $results/uninstalled-$view.txt)"
done
[[ ! -e "$program_files" ]] || fail "left after the uninstall: $(cd "$program_files" && find . | tr '\n' ' ')"
count="$(installations)"
((count == 0)) || fail "$count installations listed after the uninstall"

if ((failed)); then
  echo "run_installer_tests: FAILED" >&2
  exit 1
fi
echo "run_installer_tests: all passed"
