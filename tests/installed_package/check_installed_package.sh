#!/usr/bin/env bash
# Installs a build into a staging folder and builds a small host outside the
# tree against what was installed, once through the CMake package and once
# through the pkg-config file; each host loads the module through the path the
# package gives and creates one object of each class.
#   check_installed_package.sh BUILD_FOLDER WORK_FOLDER VERSION [C++ COMPILER]
set -euo pipefail

build="$1"
work="$2"
version="$3"
cxx="${4:-c++}"
host_source="$(cd "$(dirname "${BASH_SOURCE[0]}")/host" && pwd)"

rm -rf "$work"
staging="$work/staging"
cmake --install "$build" --prefix "$staging" >/dev/null

failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
# The module each host loads must be the staged one.
expect_staged() {
  local what="$1" loaded="$2"
  [[ "$(realpath "$loaded")" == "$(realpath "$staging")"/* ]] || fail "$what loads $loaded, not the staged module"
}

echo "-- CMake package"
cmake -S "$host_source" -B "$work/host-cmake" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$staging" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/host-cmake" >/dev/null
loaded="$("$work/host-cmake/installed_host")" || fail "the host built with the CMake package"
expect_staged "the CMake package's host" "$loaded"

echo "-- pkg-config"
pc="$(find "$staging" -name ZYPDynamicOperations.pc)"
[[ -n "$pc" ]] || fail "no ZYPDynamicOperations.pc installed"
export PKG_CONFIG_LIBDIR="$(dirname "$pc")"
module="$(pkg-config --variable=module ZYPDynamicOperations)"
read -ra cflags <<<"$(pkg-config --cflags ZYPDynamicOperations)"
"$cxx" -std=c++20 -Wall -Wextra -Werror "${cflags[@]}" -DZYP_MODULE_FILE="\"$module\"" \
  "$host_source/installed_host.cpp" -ldl -o "$work/host-pkg-config"
loaded="$("$work/host-pkg-config")" || fail "the host built with pkg-config"
expect_staged "the pkg-config host" "$loaded"
[[ "$(pkg-config --modversion ZYPDynamicOperations)" == "$version" ]] ||
  fail "pkg-config names version $(pkg-config --modversion ZYPDynamicOperations)"

echo "-- tools"
for tool in zyp-regsvr zyp-display; do
  [[ -x "$staging/bin/$tool" ]] || continue
  "$staging/bin/$tool" --version | grep -qx "$tool $version" || fail "$tool --version"
done

exit $failed
