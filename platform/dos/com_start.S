/* SPDX-License-Identifier: MIT */
// Where DOS starts a .COM program (offset 0x100, all segment registers at the PSP) and the
// start-up code, which belongs to the part that a resident program gives back.

#include "platform/dos/private/start_sizes.h"

  .code16

  .section .entry, "ax"
  .globl _start
_start:
  jmp start_up

  .section .transient.text, "ax"
start_up:
  // The compiled code addresses its stack through ESP: its upper half must be clear.
  andl $0xFFFF, %esp
  cld
  movl $huetrace_image_end + STACK_NEEDED, %eax
  cmpl %esp, %eax
  ja not_enough_memory
  calll huetrace_dos_start

not_enough_memory:
  movw $memory_message, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4C01, %ax
  int $0x21

  .section .transient.rodata, "a"
memory_message:
  .ascii "Not enough memory\r\n$"
