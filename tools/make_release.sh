#!/usr/bin/env bash
# Builds every release artifact into one folder and writes SHA256SUMS there:
#   ZYPDynamicOperations-<version>-Linux-x86_64.tar.gz and
#   zypdynamicoperations_<version>_amd64.deb   (CPack, from build/)
#   ZYPDynamicOperations-<version>-x64.msi     (wixl, from build-windows/, build-windows-i686/ and build/)
#   tools/make_release.sh [folder]             default: dist/
# Works from a clean checkout (run as root on a fresh machine, it first installs
# the missing Debian packages); existing Release build folders are reused, and
# only the targets the packages hold are built. ZYP_JOBS: parallel jobs (default 4).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dist="${1:-$root/dist}"
linux_build="$root/build"
jobs="${ZYP_JOBS:-4}"

bash "$root/tools/install_packages.sh"
mkdir -p "$dist"
dist="$(cd "$dist" && pwd)"
rm -f "$dist"/ZYPDynamicOperations-*.tar.gz "$dist"/zypdynamicoperations_*.deb "$dist"/ZYPDynamicOperations-*.msi \
  "$dist/SHA256SUMS"

cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" -j "$jobs" --target ZYPDynamicOperations zyp-regsvr zyp-display zyp-view
packages="$linux_build/release-packages"
rm -rf "$packages"
(cd "$linux_build" && cpack -B "$packages" >/dev/null)
cp "$packages"/*.tar.gz "$packages"/*.deb "$dist/"
# What a user unpacks must work from where it lands: a host builds against each.
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$linux_build/CPackConfig.cmake")"
unpacked="$packages/unpacked"
mkdir -p "$unpacked/tar" "$unpacked/deb"
tar -xzf "$packages"/*.tar.gz -C "$unpacked/tar"
dpkg-deb -x "$packages"/*.deb "$unpacked/deb"
for prefix in "$unpacked"/tar/* "$unpacked/deb/usr"; do
  # Both packages carry the viewer (the check looks at its menu entry and icon).
  [[ -x "$prefix/bin/zyp-view" ]] || { echo "make_release: no bin/zyp-view in $prefix" >&2; exit 1; }
  bash "$root/tests/installed_package/check_installed_package.sh" "$prefix" "$packages/check" "$version" >/dev/null
done

ZYP_LINUX_BUILD="$linux_build" bash "$root/tools/build_msi.sh" "$dist" >/dev/null

(cd "$dist" && sha256sum -- *.tar.gz *.deb *.msi >SHA256SUMS)
echo "release artifacts in $dist:"
(cd "$dist" && ls -l -- *.tar.gz *.deb *.msi SHA256SUMS | awk '{print "  " $5 "  " $NF}')
