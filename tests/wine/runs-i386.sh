#!/usr/bin/env bash
# Exits 0 when this machine runs 32-bit x86 code: a tiny static i386 program
# (exit through int 0x80) is built and run.  Otherwise prints why not.
set -uo pipefail
export LC_ALL=C  # the error in English, as the suite prints it
dir=$(mktemp -d /tmp/skivora-i386.XXXXXX)
trap 'rm -rf "$dir"' EXIT
printf '.globl _start\n_start:\n  movl $1, %%eax\n  xorl %%ebx, %%ebx\n  int $0x80\n' >"$dir/exit.s"
if ! as --32 -o "$dir/exit.o" "$dir/exit.s" 2>"$dir/log" || ! ld -m elf_i386 -o "$dir/exit" "$dir/exit.o" 2>>"$dir/log"; then
  echo "no i386 program could be built ($(head -n 1 "$dir/log"))"
  exit 1
fi
if ! error=$("$dir/exit" 2>&1); then
  echo "this machine cannot run 32-bit x86 code (a static i386 program gives \"${error##*: }\")"
  exit 1
fi
exit 0
