#!/usr/bin/env bash
# Builds a small host outside the tree against an installed ZYPDynamicOperations,
# once through the CMake package and once through the pkg-config file; each host
# loads the module through the path the package gives and creates one object of
# each class. The installed Python package, with nothing registered, must do the
# same with the module beside it. The installed tools must print the version.
#   check_installed_package.sh PREFIX WORK_FOLDER VERSION [C++ COMPILER]
#       PREFIX holds an installation: a staged install, an unpacked .tar.gz or
#       the usr/ of an unpacked .deb.
#   check_installed_package.sh --install BUILD_FOLDER WORK_FOLDER VERSION [C++ COMPILER]
#       first installs BUILD_FOLDER into WORK_FOLDER/staging and checks that.
set -euo pipefail

build=""
if [[ "${1:-}" == "--install" ]]; then
  build="$2"
  shift 2
  set -- "$1/staging" "$@"
fi
prefix="$1"
work="$2"
version="$3"
cxx="${4:-c++}"
host_source="$(cd "$(dirname "${BASH_SOURCE[0]}")/host" && pwd)"

rm -rf "$work/host-cmake" "$work/host-pkg-config"
mkdir -p "$work"
if [[ -n "$build" ]]; then
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
fi
prefix="$(cd "$prefix" && pwd)"

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
# The module each host loads must be the one below the prefix.
expect_installed() {
  local what="$1" loaded="$2"
  [[ "$(realpath "$loaded")" == "$prefix"/* ]] || fail "$what loads $loaded, not the module below $prefix"
}

echo "-- CMake package"
cmake -S "$host_source" -B "$work/host-cmake" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/host-cmake" >/dev/null
loaded="$("$work/host-cmake/installed_host")" || fail "the host built with the CMake package"
expect_installed "the CMake package's host" "$loaded"

echo "-- pkg-config"
pc="$(find "$prefix" -name ZYPDynamicOperations.pc)"
[[ -n "$pc" ]] || fail "no ZYPDynamicOperations.pc installed"
export PKG_CONFIG_LIBDIR="$(dirname "$pc")"
module="$(pkg-config --variable=module ZYPDynamicOperations)"
read -ra cflags <<<"$(pkg-config --cflags ZYPDynamicOperations)"
"$cxx" -std=c++20 -Wall -Wextra -Werror "${cflags[@]}" -DZYP_MODULE_FILE="\"$module\"" \
  "$host_source/installed_host.cpp" -ldl -o "$work/host-pkg-config"
loaded="$("$work/host-pkg-config")" || fail "the host built with pkg-config"
expect_installed "the pkg-config host" "$loaded"
[[ "$(pkg-config --modversion ZYPDynamicOperations)" == "$version" ]] ||
  fail "pkg-config names version $(pkg-config --modversion ZYPDynamicOperations)"

echo "-- Python package"
package="$(find "$prefix" -path '*/dist-packages/zypdynamicoperations/__init__.py' -print -quit)"
if [[ -z "$package" ]]; then
  fail "no Python package installed"
elif /usr/bin/python3 -c "import numpy" 2>/dev/null; then
  loaded="$(cd "$work" && PYTHONPATH="$(dirname "$(dirname "$package")")" PYTHONDONTWRITEBYTECODE=1 \
    ZYP_REGISTRY_FILE="$work/nothing-registered.reg" /usr/bin/python3 -c '
import zypdynamicoperations as zyp
for cls in zyp.CLASSES:
    with cls() as ops:
        path = ops.library.path
print(path)')" || fail "the installed Python package"
  expect_installed "the Python package" "$loaded"
else
  echo "python3-numpy is missing: the Python package is not tried"
fi

# The .NET binding's sources as installed, compiled with Mono and running the
# guide's C# example against the installed module.
if command -v mcs >/dev/null && command -v mono >/dev/null; then
  echo "-- .NET binding"
  dotnet_sources=("$prefix"/share/ZYPDynamicOperations/dotnet/*.cs)
  [[ -f "${dotnet_sources[0]}" ]] || fail "no .NET binding sources installed"
  examples="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../docs/examples" && pwd)"
  rm -rf "$work/host-dotnet"
  mkdir -p "$work/host-dotnet"
  mcs -nologo -unsafe -target:library -out:"$work/host-dotnet/ZYPDynamicOperations.Net.dll" "${dotnet_sources[@]}" ||
    fail "the installed .NET binding does not compile"
  mcs -nologo -r:"$work/host-dotnet/ZYPDynamicOperations.Net.dll" -out:"$work/host-dotnet/ViewerPipeline.exe" \
    "$examples/dotnet/ViewerPipeline.cs" || fail "the C# example does not compile against the installed binding"
  mono "$work/host-dotnet/ViewerPipeline.exe" "$module" | cmp -s - "$examples/expected/viewer_pipeline.txt" ||
    fail "the C# example on the installed module"
else
  echo "Mono is missing: the .NET binding is not tried"
fi

echo "-- tools"
for tool in zyp-regsvr zyp-display zyp-view; do
  [[ -x "$prefix/bin/$tool" ]] || continue
  "$prefix/bin/$tool" --version | grep -qx "$tool $version" || fail "$tool --version"
done
# The viewer comes with its menu entry and icon.
if [[ -x "$prefix/bin/zyp-view" ]]; then
  entry="$prefix/share/applications/zyp-view.desktop"
  [[ -f "$entry" ]] || fail "no $entry"
  for line in "Exec=zyp-view %F" "Icon=zyp-view" "MimeType=application/dicom;inode/directory;"; do
    grep -qxF "$line" "$entry" 2>/dev/null || fail "the desktop entry has no line $line"
  done
  [[ -s "$prefix/share/icons/hicolor/scalable/apps/zyp-view.svg" ]] || fail "no zyp-view icon"
fi

exit $failed
