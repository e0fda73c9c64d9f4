# shellcheck shell=bash
# common.sh: what the project's scripts share. Source it; it defines
# functions and changes nothing else.

# tarvex_build PRESET [TARGET...]: configures the preset's build tree (quietly,
# it is quick when nothing changed) and builds the targets, or everything.
tarvex_build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  if [[ $# -gt 0 ]]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
  fi
}

# Wine's 32-bit loader; Debian 12's wine64 re-executes it for every i686 program.
tarvex_wine32_loader=/usr/lib/wine/wine

# tarvex_runs_i386_natively: true when the kernel executes 32-bit x86 Linux
# programs, and with them Wine's 32-bit loader.
tarvex_runs_i386_natively() {
  "$tarvex_wine32_loader" --version >/dev/null 2>&1
}

# tarvex_run_preset: the build that runs, screenshots and measurements use:
# the 32-bit one users download where the host runs it natively, else x64
# (emulation would make their timings and start-up meaningless).
tarvex_run_preset() {
  if tarvex_runs_i386_natively; then echo win32; else echo win64; fi
}

# tarvex_i686_mode: how this host runs the i686 Windows programs under Wine,
# printed as one word:
#   native    the kernel runs the 32-bit loader itself;
#   emulate   under qemu user emulation (scripts/with-i386-emulation.sh), where
#             the host cannot, or where TARVEX_I686=emulate asks for it;
#   none      neither works here.
# TARVEX_I686=emulate on a host that cannot emulate prints "none".
tarvex_i686_mode() {
  if [[ "${TARVEX_I686:-}" != emulate ]] && tarvex_runs_i386_natively; then
    echo native
  elif "$(dirname "${BASH_SOURCE[0]}")/with-i386-emulation.sh" \
      "$tarvex_wine32_loader" --version >/dev/null 2>&1; then
    echo emulate
  else
    echo none
  fi
}

# tarvex_i686_wants_emulation: true when the i686 programs will need qemu, so
# that the set-up installs it (and only then).
tarvex_i686_wants_emulation() {
  [[ "${TARVEX_I686:-}" == emulate ]] || ! tarvex_runs_i386_natively
}
