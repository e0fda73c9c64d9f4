#!/usr/bin/env bash
# test-i686.sh [CTEST ARGS...]: runs the built win32 preset's tests the way
# this host can (see tarvex_i686_mode in common.sh):
#   native   every test, under Wine;
#   emulate  under qemu user emulation, without what emulation cannot carry
#            (listed with the reasons in tests/emulation-exclusions.txt);
#   none     only the checks that need no Wine, after one line saying why.
# Extra arguments go to ctest, e.g. -R about_tests.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
source scripts/common.sh

case ${TARVEX_I686:-} in
  "" | emulate) ;;
  *) echo "test-i686: TARVEX_I686 is '$TARVEX_I686'; leave it unset or set it to 'emulate'" >&2; exit 2 ;;
esac
mode=$(tarvex_i686_mode)
if [[ "$mode" == none && "${TARVEX_I686:-}" == emulate ]]; then
  echo "test-i686: TARVEX_I686=emulate, but this host cannot emulate i386 programs (qemu-user-static, binfmt_misc in a user namespace)" >&2
  exit 1
fi
case $mode in
  native)
    scripts/wine-prefix.sh build/win32/wineprefix
    scripts/with-display.sh ctest --preset win32 "$@"
    ;;
  emulate)
    echo "test-i686: i686 tests under qemu user emulation" >&2
    labels=() tests=() cases=()
    while read -r kind name _; do
      case $kind in
        label) labels+=("$name") ;;
        test) tests+=("$name") ;;
        case) cases+=("$name") ;;
      esac
    done < <(sed 's/#.*//' tests/emulation-exclusions.txt)
    excluded=()
    if [[ ${#labels[@]} -gt 0 ]]; then
      excluded=(-LE "^($(IFS='|'; echo "${labels[*]}"))\$")
    fi
    if [[ ${#tests[@]} -gt 0 ]]; then
      excluded+=(-E "^($(IFS='|'; echo "${tests[*]}"))\$")
    fi
    # GoogleTest reads its filter from the environment, and Wine hands the
    # environment on: one negative filter reaches every test program.
    if [[ ${#cases[@]} -gt 0 ]]; then
      GTEST_FILTER="-$(IFS=':'; echo "${cases[*]}")"
      export GTEST_FILTER
    fi
    scripts/with-i386-emulation.sh scripts/wine-prefix.sh build/win32/wineprefix
    scripts/with-display.sh scripts/with-i386-emulation.sh \
      ctest --preset win32 "${excluded[@]}" "$@"
    ;;
  *)
    echo "test-i686: this host can neither run 32-bit programs nor emulate them (qemu-user-static, binfmt_misc in a user namespace); i686 tests under Wine skipped" >&2
    ctest --preset win32 -L static "$@"
    ;;
esac
