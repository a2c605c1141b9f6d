#!/usr/bin/env bash
# The host guide's example programs under Wine: each cross-built example must
# print exactly docs/examples/expected/<name>.txt. They reach the DLL through
# CoCreateInstance, so it must be registered in the Wine prefix first;
# run_wine_tests.sh calls this while it is.
#   tools/run_wine_examples.sh WINE_LOADER [windows build folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
wine="$1"
win_build="${2:-$root/build-windows}"
examples="$win_build/docs/examples"
out="$(mktemp -d "${TMPDIR:-/tmp}/zyp-examples.XXXXXX")"
trap 'rm -rf "$out"' EXIT

failed=0
count=0
for expected in "$root"/docs/examples/expected/*.txt; do
  name="$(basename "$expected" .txt)"
  program="$examples/example_$name.exe"
  if [[ ! -f "$program" ]]; then
    echo "FAILED: no $program" >&2
    failed=1
    continue
  fi
  status=0
  timeout --kill-after=10 300 "$wine" "$program" >"$out/$name.raw" 2>"$out/$name.err" || status=$?
  # The Windows C runtime writes CRLF line ends.
  tr -d '\r' <"$out/$name.raw" >"$out/$name.txt"
  if ((status != 0)) || ! diff -u "$expected" "$out/$name.txt" >&2; then
    echo "FAILED: example $name under Wine (status $status)" >&2
    cat "$out/$name.err" >&2
    failed=1
  fi
  count=$((count + 1))
done
echo "$count examples checked under Wine"
exit "$failed"
