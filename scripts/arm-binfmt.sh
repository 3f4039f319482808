#!/usr/bin/env bash
# Lets the kernel start 32-bit ARM programs through qemu-arm, so that an ARM
# test that starts another ARM program (a copy of a test program, the stand-in
# menu program) works as on the console. CTest itself starts the test
# programs through the emulator; this is for the programs they start. The
# cross builds' programs find their loader and libraries in the armel sysroot
# by themselves (cmake/armel-toolchain.cmake).
# Needs root (mounting binfmt_misc, registering an entry); idempotent.
set -euo pipefail
dir=/proc/sys/fs/binfmt_misc
name=wobbet-qemu-arm
qemu=$(command -v qemu-arm || true)
if [ -z "$qemu" ]; then
  echo "arm-binfmt: qemu-arm is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -e "$dir/register" ]; then
  mount -t binfmt_misc binfmt_misc "$dir"
fi
if [ -e "$dir/$name" ]; then
  grep -qx "interpreter $qemu" "$dir/$name" && exit 0
  echo -1 >"$dir/$name"
fi
# ELF, 32-bit, little-endian, executable or position-independent, machine ARM.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# P: the program keeps the argv[0] it was started with.
printf ':%s:M::%s:%s:%s:P\n' "$name" "$magic" "$mask" "$qemu" >"$dir/register"
