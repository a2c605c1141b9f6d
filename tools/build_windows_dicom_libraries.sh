#!/usr/bin/env bash
# Builds the libraries that zyp-display.exe and zyp-view.exe link statically,
# for each Windows architecture asked for (default: all):
#   tools/build_windows_dicom_libraries.sh [x86_64] [i686]
#   tools/build_windows_dicom_libraries.sh --prefix ARCH    prints where ARCH's go
# DCMTK (only the modules that read DICOM and decode RLE, JPEG and JPEG-LS),
# OpenJPEG and libpng, each from Debian's source package of the version the
# Linux build uses, so both platforms decode with the same code; all against
# Debian's mingw-w64 zlib. apt-get source checks every file it fetches against
# the signed package index. The result goes into a cache outside the tree
# ($ZYP_CACHE_DIR, default ${XDG_CACHE_HOME:-$HOME/.cache}/ZYPDynamicOperations),
# one folder per architecture named after a digest of the versions, the
# toolchain and this script: a later run finds it and builds nothing.
# ZYP_JOBS sets the number of parallel compile jobs (default: all processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self="$root/tools/build_windows_dicom_libraries.sh"
source "$root/tools/windows_architectures.sh"
cache="${ZYP_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ZYPDynamicOperations}/windows-libraries"

# Source package and version of an installed binary package, as "name version".
installed_source() {
  dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null || {
    echo "build_windows_dicom_libraries: $1 is not installed (tools/install_packages.sh installs it)" >&2
    return 1
  }
}

# Sets sources (the pinned "name=version" of each source package) and prefix,
# the cache folder of architecture $1.
plan() {
  use_windows_architecture "$1"
  local dcmtk openjpeg png zlib debian_arch toolchain
  dcmtk="$(installed_source libdcmtk-dev)"
  openjpeg="$(installed_source libopenjp2-7-dev)"
  png="$(installed_source libpng-dev)"
  zlib="$(installed_source libz-mingw-w64-dev)"
  sources=("${dcmtk/ /=}" "${openjpeg/ /=}" "${png/ /=}")
  debian_arch="${win_arch/_/-}"
  toolchain="$(dpkg-query -W -f='${Package} ${Version}\n' "g++-mingw-w64-$debian_arch-posix" \
    "mingw-w64-$debian_arch-dev" "binutils-mingw-w64-$debian_arch")"
  prefix="$cache/$win_arch-$(
    {
      printf '%s\n' "${sources[@]}" "$zlib" "$toolchain"
      cat "$root/cmake/mingw-w64-common.cmake" "$win_toolchain" "$self"
    } | sha256sum | cut -c1-16
  )"
}

if [[ "${1:-}" == --prefix ]]; then
  plan "${2:?--prefix needs an architecture}"
  echo "$prefix"
  exit 0
fi

select_windows_architectures "$@"
needed=()
for arch in "${selected_architectures[@]}"; do
  plan "$arch"
  if [[ -f "$prefix/manifest.txt" ]]; then
    echo "Windows $arch libraries: $prefix (cached)"
  else
    needed+=("$arch")
  fi
done
((${#needed[@]})) || exit 0

mkdir -p "$cache"
# One build at a time per cache; a run that waited finds the other's result.
exec 9>"$cache/.lock"
flock 9
todo=()
for arch in "${needed[@]}"; do
  plan "$arch"
  [[ -f "$prefix/manifest.txt" ]] || todo+=("$arch")
done
((${#todo[@]})) || exit 0

# What a run that was stopped left behind.
rm -rf "$cache"/work.* "$cache"/*.partial
work="$(mktemp -d "$cache/work.XXXXXX")"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# ---- The source packages, from the Debian suites the binary packages come from.

# A deb-src entry for every Debian entry that has none, written beside them.
add_debian_source_entries() {
  local list=/etc/apt/sources.list.d/zyp-debian-sources
  local entry file number
  : >"$work/entries.list"
  : >"$work/entries.sources"
  while IFS='|' read -r origin entry; do
    [[ "$origin" == Debian ]] || continue
    file="${entry%:*}"
    number="${entry##*:}"
    if [[ "$file" == *.sources ]]; then
      # deb822: the entry is the number-th stanza.
      awk -v n="$number" 'BEGIN { RS = ""; ORS = "\n\n" } NR == n' "$file" |
        grep -v '^#' | sed 's/^Types:.*/Types: deb-src/' >>"$work/entries.sources"
    else
      sed -n "${number}p" "$file" | sed 's/^deb[[:space:]]/deb-src /' >>"$work/entries.list"
    fi
  done < <(apt-get indextargets --format '$(ORIGIN)|$(SOURCESENTRY)' 'Identifier: Packages' | sort -u)
  [[ -s "$work/entries.sources" ]] && cp "$work/entries.sources" "$list.sources"
  [[ -s "$work/entries.list" ]] && sort -u "$work/entries.list" >"$list.list"
  [[ -s "$work/entries.sources" || -s "$work/entries.list" ]] || {
    echo "build_windows_dicom_libraries: no Debian package source is configured" >&2
    exit 1
  }
}

fetch_sources() {
  local missing=() source
  for source in "${sources[@]}"; do
    # Not piped into grep -q, which would end apt-cache early and fail the pipe.
    grep -qxF "Version: ${source#*=}" <<<"$(apt-cache showsrc --only-source "${source%%=*}" 2>/dev/null)" ||
      missing+=("$source")
  done
  if ((${#missing[@]})); then
    if [[ "$(id -u)" != 0 ]]; then
      echo "build_windows_dicom_libraries: no source packages ${missing[*]} in the package index" \
        "(run as root to add the deb-src entries)" >&2
      exit 1
    fi
    echo "== adding deb-src entries for the configured Debian suites"
    add_debian_source_entries
    apt-get update -q >/dev/null
  fi
  echo "== fetching ${sources[*]}"
  # Fetched as root, apt's own user may not read the folder; nothing else follows from that.
  (cd "$work" && apt-get source -q "${sources[@]}" >"$work/fetch.log" 2>&1) || {
    cat "$work/fetch.log" >&2
    exit 1
  }
}

plan "${todo[0]}"
fetch_sources
source_folder() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -1; }
dcmtk_source="$(source_folder dcmtk)"
openjpeg_source="$(source_folder openjpeg2)"
png_source="$(source_folder libpng1.6)"
# DCMTK's wide-name file size call declares the stat structure of 64-bit
# Windows; the one the mingw-w64 headers pair with _wstat fits both.
sed -i 's/struct _stat64i32 fileStat;/struct _stat fileStat;/' "$dcmtk_source/ofstd/libsrc/ofstd.cc"
grep -q 'struct _stat fileStat;' "$dcmtk_source/ofstd/libsrc/ofstd.cc" || {
  echo "build_windows_dicom_libraries: DCMTK's getFileSize is not as expected" >&2
  exit 1
}

# ---- The builds, static, with the tree's toolchain files.

jobs="${ZYP_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Builds everything for architecture $1 into its cache folder; the log in $work.
build_architecture() {
  plan "$1"
  local partial="$prefix.partial" build="$work/build-$win_arch" zlib_root="/usr/$win_triplet"
  rm -rf "$partial"
  local flags=""
  # As the project's own 32-bit code: floating point in SSE2 registers, so the
  # JPEG 2000 wavelet gives the same values on every build.
  [[ "$win_arch" == i686 ]] && flags="-msse2 -mfpmath=sse"
  local common=(
    -DCMAKE_TOOLCHAIN_FILE="$win_toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$partial"
    -DCMAKE_C_FLAGS="$flags"
    -DCMAKE_CXX_FLAGS="$flags"
    -DBUILD_SHARED_LIBS=OFF
    # The static zlib; FindZLIB would take the import library of zlib1.dll.
    -DZLIB_INCLUDE_DIR="$zlib_root/include"
    -DZLIB_LIBRARY="$zlib_root/lib/libz.a"
  )
  local start=$SECONDS dcmtk_start
  cmake -S "$png_source" -B "$build/libpng" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  cmake --build "$build/libpng" -j "$jobs" --target install

  cmake -S "$openjpeg_source" -B "$build/openjpeg" "${common[@]}" \
    -DBUILD_STATIC_LIBS=ON -DBUILD_CODEC=OFF -DBUILD_JPIP=OFF -DBUILD_TESTING=OFF -DBUILD_DOC=OFF \
    -DBUILD_PKGCONFIG_FILES=OFF
  cmake --build "$build/openjpeg" -j "$jobs" --target install
  dcmtk_start=$SECONDS

  # The modules zyp-display uses and their own dependencies; the rest of
  # DCMTK's options as Debian builds it where they touch decoding (private
  # tags, the JPEG-LS interleave fix, the standard library), the dictionary
  # built in so the programs stay single files. Its configure runs test
  # programs under Wine, linked statically so they find no missing runtime DLL.
  local cpp_runtime
  cpp_runtime="$("$win_triplet-g++-posix" -print-file-name=libstdc++-6.dll)"
  cmake -S "$dcmtk_source" -B "$build/dcmtk" "${common[@]}" \
    -DCMAKE_CXX_FLAGS="$flags -DENABLE_DCMJPLS_INTERLEAVE_NONE" \
    -DCMAKE_CXX_STANDARD=17 \
    -DCMAKE_EXE_LINKER_FLAGS=-static \
    -DCPP_RUNTIME="$cpp_runtime" \
    -DDCMTK_MODULES="ofstd;oflog;dcmdata;dcmimgle;dcmimage;dcmjpeg;dcmjpls" \
    -DBUILD_APPS=OFF \
    -DDCMTK_WITH_ZLIB=ON \
    -DDCMTK_WITH_OPENSSL=OFF -DDCMTK_WITH_PNG=OFF -DDCMTK_WITH_TIFF=OFF -DDCMTK_WITH_XML=OFF \
    -DDCMTK_WITH_ICONV=OFF -DDCMTK_WITH_ICU=OFF -DDCMTK_WITH_SNDFILE=OFF -DDCMTK_WITH_WRAP=OFF \
    -DDCMTK_WITH_OPENJPEG=OFF -DDCMTK_WITH_DOXYGEN=OFF -DDCMTK_ENABLE_CHARSET_CONVERSION="<disabled>" \
    -DDCMTK_ENABLE_PRIVATE_TAGS=ON -DDCMTK_ENABLE_STL=ON -DDCMTK_DEFAULT_DICT=builtin \
    -DDCMTK_WIDE_CHAR_FILE_IO_FUNCTIONS=ON \
    -DCMAKE_INSTALL_DATADIC=share/dcmtk
  local configured=$SECONDS
  cmake --build "$build/dcmtk" -j "$jobs" --target install
  local built=$SECONDS
  # Its Wine prefix's server has no more work.
  WINEPREFIX="$build/dcmtk/CMakeFiles/wineprefix" wineserver -k 2>/dev/null || true

  mkdir -p "$partial/share/licenses"
  cp "$dcmtk_source/COPYRIGHT" "$partial/share/licenses/DCMTK.txt"
  cp "$openjpeg_source/LICENSE" "$partial/share/licenses/OpenJPEG.txt"
  cp "$png_source/LICENSE" "$partial/share/licenses/libpng.txt"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$partial/share/licenses/zlib.txt"
  {
    echo "Windows $win_arch libraries of ZYPDynamicOperations' tools, built in $((built - start)) s with $jobs jobs" \
      "(libpng and OpenJPEG $((dcmtk_start - start)) s, DCMTK's configure $((configured - dcmtk_start)) s," \
      "its build $((built - configured)) s):"
    printf '  %s\n' "${sources[@]}" "libz-mingw-w64-dev=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  } >"$partial/manifest.txt"
  rm -rf "$prefix"
  mv "$partial" "$prefix"
}

# The architectures side by side: DCMTK's configure waits on Wine most of its time.
pids=()
for arch in "${todo[@]}"; do
  echo "== building the Windows $arch libraries (log: $work/build-$arch.log)"
  build_architecture "$arch" >"$work/build-$arch.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!todo[@]}"; do
  if wait "${pids[$i]}"; then
    plan "${todo[$i]}"
    echo "Windows ${todo[$i]} libraries: $prefix"
    sed -n 1p "$prefix/manifest.txt"
  else
    echo "build_windows_dicom_libraries: the ${todo[$i]} build failed; its log:" >&2
    tail -n 60 "$work/build-${todo[$i]}.log" >&2
    failed=1
  fi
done
exit "$failed"
