#!/usr/bin/env bash
# A build of the same sources in another folder, from nothing, must give a
# byte-identical executable. One of the two builds is the preset's normal
# build tree (brought up to date), so the check costs one extra build.
#   scripts/check-reproducible.sh [PRESET]   (default win32)
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
source scripts/common.sh
preset=${1:-win32}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
tarvex_build "$preset" Tarvex >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --preset "$preset" -B "$work/build" >/dev/null
cmake --build "$work/build" --target Tarvex >/dev/null
normal=build/$preset/app/Tarvex.exe
if cmp "$normal" "$work/build/app/Tarvex.exe"; then
  echo "reproducible: $preset Tarvex.exe is byte-identical in build/$preset and a clean build elsewhere ($(sha256sum <"$normal" | cut -c1-16))"
else
  echo "NOT reproducible: $preset Tarvex.exe differs between build/$preset and a clean build elsewhere" >&2
  exit 1
fi
