/* SPDX-License-Identifier: MIT */
// Interrupt entry and exit for handlers written in C++, and calls from C++ into other interrupt
// handlers. The C++ code is 32-bit code run in real mode (calll/retl, 32-bit stack slots) that
// assumes SS = DS = ES = CS and a clear direction flag, so every way into it passes through here.

#include "platform/dos/private/frame.h"

  .code16

// The handler's frame on the resident stack, from the stack pointer at the C++ call.
#define F_GS 24
#define F_FS 26
#define F_EDI 28
#define F_ESI 32
#define F_EBP 36
#define F_EBX 44
#define F_EDX 48
#define F_ECX 52
#define F_EAX 56
#define F_RESUME 60
#define F_CALLER_ESP 64
#define F_CALLER_SS 68

#define FLAGS_TRAP 0x0100
#define FLAGS_INTERRUPT 0x0200

  .data
  .globl huetrace_dos_resume_esp
// Where a handler entered from another program's stack starts on this program's stack: below
// everything of ours that is in use (see FOREIGN_ENTRY_RESERVE).
huetrace_dos_resume_esp:
  .long 0
// The interrupted stack and AX, held only between CLI and the first pushes on our stack.
entry_esp:
  .long 0
entry_ss:
  .word 0
entry_ax:
  .word 0

// --- Handler slots ------------------------------------------------------------------------------

  .text
// Slot n: the vector handler_vector hands out for the n-th (handler, previous) pair.
#define SLOT(n) slot_##n: pushw $n; jmp handler_entry
SLOT(0)
SLOT(1)
SLOT(2)
SLOT(3)
SLOT(4)
SLOT(5)
SLOT(6)
SLOT(7)
SLOT(8)
SLOT(9)
SLOT(10)
SLOT(11)

  .section .rodata
  .globl huetrace_dos_slot_offsets
huetrace_dos_slot_offsets:
  .word slot_0, slot_1, slot_2, slot_3, slot_4, slot_5
  .word slot_6, slot_7, slot_8, slot_9, slot_10, slot_11

// The handler's results into the registers (their upper halves stay as they were interrupted),
// back to the interrupted SS:ESP, and out with `leave`.
.macro leave_handler leave
  movw REGS_AX(%esp), %ax
  movw %ax, F_EAX(%esp)
  movw REGS_BX(%esp), %ax
  movw %ax, F_EBX(%esp)
  movw REGS_CX(%esp), %ax
  movw %ax, F_ECX(%esp)
  movw REGS_DX(%esp), %ax
  movw %ax, F_EDX(%esp)
  movw REGS_SI(%esp), %ax
  movw %ax, F_ESI(%esp)
  movw REGS_DI(%esp), %ax
  movw %ax, F_EDI(%esp)
  movw REGS_BP(%esp), %ax
  movw %ax, F_EBP(%esp)
  movw REGS_DS(%esp), %ds
  movw REGS_ES(%esp), %es
  addl $REGS_BYTES, %esp
  popw %gs
  popw %fs
  popal
  addl $4, %esp  // the resume point, already restored
  lssl (%esp), %esp
  \leave
.endm

  .text
// Interrupted stack: slot number, IP, CS, FLAGS.
handler_entry:
  cli
  movw %ax, %cs:entry_ax
  movw %ss, %cs:entry_ss
  movl %esp, %cs:entry_esp
  movw %cs, %ax
  cmpw %cs:entry_ss, %ax
  je 1f
  movw %ax, %ss
  movl %cs:huetrace_dos_resume_esp, %esp
1:
  // Room for the continuation address when the interrupted stack is this one.
  pushw $0
  pushw %cs:entry_ss
  pushl %cs:entry_esp
  pushl %cs:huetrace_dos_resume_esp
  movw %cs:entry_ax, %ax
  pushal
  pushw %fs
  pushw %gs
  subl $REGS_BYTES, %esp

  movw F_EAX(%esp), %ax
  movw %ax, REGS_AX(%esp)
  movw F_EBX(%esp), %ax
  movw %ax, REGS_BX(%esp)
  movw F_ECX(%esp), %ax
  movw %ax, REGS_CX(%esp)
  movw F_EDX(%esp), %ax
  movw %ax, REGS_DX(%esp)
  movw F_ESI(%esp), %ax
  movw %ax, REGS_SI(%esp)
  movw F_EDI(%esp), %ax
  movw %ax, REGS_DI(%esp)
  movw F_EBP(%esp), %ax
  movw %ax, REGS_BP(%esp)
  movw %ds, REGS_DS(%esp)
  movw %es, REGS_ES(%esp)
  movw F_CALLER_SS(%esp), %ax
  movw %ax, REGS_SS(%esp)
  movw %ax, %fs
  movw F_CALLER_ESP(%esp), %bx
  leaw FRAME_BYTES(%bx), %ax
  movw %ax, REGS_SP(%esp)
  movw %fs:FRAME_FLAGS(%bx), %ax
  movw %ax, REGS_FLAGS(%esp)
  movzwl %fs:FRAME_SLOT(%bx), %eax

  movw %cs, %dx
  movw %dx, %ds
  movw %dx, %es
  cld
  leal -FOREIGN_ENTRY_RESERVE(%esp), %edx
  cmpl huetrace_dos_resume_esp, %edx
  jae 2f
  movl %edx, huetrace_dos_resume_esp
2:
  movl %esp, %edx
  pushl %edx
  pushl %eax
  calll huetrace_dos_dispatch  // EAX: 0 to return, else the previous handler's CS:IP
  addl $8, %esp

  cli
  movl F_RESUME(%esp), %edx
  movl %edx, huetrace_dos_resume_esp
  movw F_CALLER_SS(%esp), %fs
  movw F_CALLER_ESP(%esp), %bx
  movw REGS_FLAGS(%esp), %dx
  movw %dx, %fs:FRAME_FLAGS(%bx)
  testl %eax, %eax
  jz return_to_caller
  // The interrupted stack becomes: previous handler's IP, CS (over the slot), then the
  // interrupt's own IP, CS, FLAGS, which the previous handler returns through.
  movw %ax, %fs:-2(%bx)
  shrl $16, %eax
  movw %ax, %fs:FRAME_SLOT(%bx)
  subw $2, F_CALLER_ESP(%esp)
  leave_handler lretw
return_to_caller:
  addw $2, F_CALLER_ESP(%esp)
  leave_handler iretw

// --- Calls into interrupt handlers ---------------------------------------------------------------

  .text
// void huetrace_dos_far_call(Registers* regs, uint32_t target): calls CS:IP `target` as INT does
// (flags pushed, interrupts disabled), with the registers and flags of `regs`, and stores what
// the handler returned into `regs`. The interrupt flag afterwards is the one before the call.
  .globl huetrace_dos_far_call
huetrace_dos_far_call:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushfw
  pushw %es
#define CALL_REGS 24
#define CALL_TARGET 28
  // The entry point stays where the call moves it until the handler that made the call returns:
  // frames this deep may be live again whenever interrupts are enabled.
  calll lower_foreign_entry
  movl CALL_REGS(%esp), %ebx
  movl CALL_TARGET(%esp), %eax
  pushl %eax
  // The caller's flags, with the interrupt flag as it is now and no single-stepping.
  pushfw
  popw %ax
  andw $FLAGS_INTERRUPT, %ax
  movw REGS_FLAGS(%ebx), %dx
  andw $~(FLAGS_INTERRUPT | FLAGS_TRAP), %dx
  orw %ax, %dx
  pushw %dx
  movw REGS_ES(%ebx), %es
  movw REGS_AX(%ebx), %ax
  movw REGS_CX(%ebx), %cx
  movw REGS_DX(%ebx), %dx
  movw REGS_SI(%ebx), %si
  movw REGS_DI(%ebx), %di
  movw REGS_BP(%ebx), %bp
  pushw REGS_DS(%ebx)
  pushw REGS_BX(%ebx)
  popw %bx
  popw %ds
  popfw
  pushfw
  cli
  lcallw *%ss:2(%esp)

  pushfw
  pushw %ds
  pushw %bx
  movw %ss, %bx
  movw %bx, %ds
  movl 6 + 4 + CALL_REGS(%esp), %ebx
  popw REGS_BX(%ebx)
  popw REGS_DS(%ebx)
  popw REGS_FLAGS(%ebx)
  movw %ax, REGS_AX(%ebx)
  movw %cx, REGS_CX(%ebx)
  movw %dx, REGS_DX(%ebx)
  movw %si, REGS_SI(%ebx)
  movw %di, REGS_DI(%ebx)
  movw %bp, REGS_BP(%ebx)
  movw %es, REGS_ES(%ebx)
  addl $4, %esp
  popw %es
  popfw
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl

// --- Enabling interrupts -------------------------------------------------------------------------

// void huetrace_dos_enable_interrupts(): STI, once a handler entered from another stack would
// start below the caller's frames. Code run with interrupts enabled can be interrupted by another
// program's handler that moves to its own stack and then leads here.
  .globl huetrace_dos_enable_interrupts
huetrace_dos_enable_interrupts:
  pushl %eax
  calll lower_foreign_entry
  popl %eax
  sti
  retl

// Moves the start of handlers entered from another stack below FOREIGN_ENTRY_RESERVE under the
// caller's stack pointer, unless it already lies lower. Changes EAX and the flags.
lower_foreign_entry:
  leal -FOREIGN_ENTRY_RESERVE(%esp), %eax
  cmpl huetrace_dos_resume_esp, %eax
  jae 1f
  movl %eax, huetrace_dos_resume_esp
1:
  retl
