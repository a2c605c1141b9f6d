#!/usr/bin/env bash
# The *_avx2.cpp files are compiled with -mavx2. An inline function from a shared
# header that such a file emits out of line becomes a weak definition (ELF) or a
# COMDAT section (PE, the Windows builds) that the linker may pick for every
# caller, putting AVX2 code on paths that run without the runtime check. This
# fails when any AVX2 object defines one.
#   tools/check_avx2_objects.sh BUILD_DIR
set -euo pipefail

build="${1:?usage: check_avx2_objects.sh BUILD_DIR}"
found=0
checked=0
while IFS= read -r object; do
  checked=$((checked + 1))
  weak="$(nm -C --defined-only "$object" | awk '$2 ~ /^[WVu]$/' || true)"
  weak+="$(objdump -h "$object" | grep -o 'COMDAT [^ ]*' || true)"
  if [[ -n "$weak" ]]; then
    echo "weak definitions in $(basename "$object"):" >&2
    echo "$weak" >&2
    found=1
  fi
done < <(find "$build" -path '*zyp_core.dir*' \( -name '*_avx2.cpp.o' -o -name '*_avx2.cpp.obj' \))
if ((checked == 0)); then
  echo "check_avx2_objects: no AVX2 objects in $build" >&2
  exit 1
fi
exit "$found"
