#!/usr/bin/env bash
# Installs what building, running and testing Tarvex needs on Debian 12.
# Quick when everything is already there: it only asks dpkg.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/common.sh"

packages=(
  cmake ninja-build g++ googletest clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 fonts-wine fonts-wqy-zenhei fonts-arphic-uming
  xvfb xauth x11-utils xdotool imagemagick zip python3 file psmisc
  # What judges the files the program writes, besides ImageMagick.
  libimage-exiftool-perl jpeginfo pngcheck libtiff-tools python3-pil
  # What judges the PDFs it makes.
  qpdf poppler-utils img2pdf
)
# Where the kernel cannot run 32-bit programs (or TARVEX_I686=emulate asks
# for it), the i686 tests run Wine's 32-bit loader under qemu; the preloader
# spares each start about a minute of address-space set-up under qemu.
emulation_packages=(qemu-user-static wine32-preloader:i386)

install_missing() {
  local missing=() p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0

  local sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"
# Asked only now: the probe needs Wine's 32-bit loader installed.
if tarvex_i686_wants_emulation; then
  install_missing "${emulation_packages[@]}"
fi
