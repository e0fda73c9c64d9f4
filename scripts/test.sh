#!/usr/bin/env bash
# The one test command: installs what is missing, builds every target and
# runs every test: the core natively with sanitizers, its fuzz targets for a
# short bounded time, the Windows builds under Wine, and the checks on what
# ships (imports, resources, size, reproducible builds).
#
# The i686 tests run natively where the host runs 32-bit programs, else under
# qemu user emulation; TARVEX_I686=emulate forces emulation (to check that
# path on a host that would not need it).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
source scripts/common.sh
scripts/setup.sh

tarvex_build native
ctest --preset native

tarvex_build fuzz
ctest --preset fuzz

tarvex_build win32
tarvex_build win64

scripts/check-reproducible.sh win32

scripts/test-i686.sh
scripts/wine-prefix.sh build/win64/wineprefix
scripts/with-display.sh ctest --preset win64
