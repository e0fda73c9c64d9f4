#!/usr/bin/env bash
# with-i386-emulation.sh COMMAND...: runs COMMAND with every 32-bit x86 Linux
# program it starts (Wine's 32-bit loader and everything it re-executes) run
# by qemu user emulation, also where the kernel could run it itself.
#
# qemu is registered with binfmt_misc inside a private user and mount
# namespace (kernels from 6.7 give each one its own binfmt_misc), so the
# registration ends with COMMAND and the rest of the machine never sees it.
# Flag F opens the interpreter now, so the namespace's mounts cannot hide it;
# flag P hands it the program's own argv[0], which Wine relies on.
set -euo pipefail
qemu=/usr/bin/qemu-i386-static
if [[ "${1:-}" != --inside-namespace ]]; then
  if [[ ! -x "$qemu" ]]; then
    echo "with-i386-emulation: $qemu is missing (package qemu-user-static)" >&2
    exit 2
  fi
  exec unshare --user --map-root-user --mount "$0" --inside-namespace "$@"
fi
shift
binfmt=/proc/sys/fs/binfmt_misc
mount -t binfmt_misc binfmt_misc "$binfmt"
# The i386 ELF header: class 32-bit, little-endian, version 1, type
# executable or shared object, machine 3 (Intel 80386).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf '%s' ":tarvex-i386:M::$magic:$mask:$qemu:FP" >"$binfmt/register"
exec "$@"
