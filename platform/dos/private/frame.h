// SPDX-License-Identifier: MIT
// Byte offsets shared by the assembly entry code and the C++ side of the DOS platform. The
// static_asserts in primitives.cpp hold them to the C++ records they describe.
#pragma once

// Registers (platform/pc.h), as the entry stub builds it on the resident stack.
#define REGS_AX 0
#define REGS_BX 2
#define REGS_CX 4
#define REGS_DX 6
#define REGS_SI 8
#define REGS_DI 10
#define REGS_BP 12
#define REGS_DS 14
#define REGS_ES 16
#define REGS_SS 18
#define REGS_SP 20
#define REGS_FLAGS 22
#define REGS_BYTES 24

// What an interrupt pushed on the interrupted stack, above the slot number the stub pushed.
#define FRAME_SLOT 0
#define FRAME_IP 2
#define FRAME_CS 4
#define FRAME_FLAGS 6
#define FRAME_BYTES 8

// Room left below the stack pointer of a handler entry, an outgoing call or enable_interrupts for
// the code that is interrupted there (its next frames, the interrupt's own pushes, a foreign
// handler's pushes before it changes stacks): a handler entered from another stack while the
// program's stack is in use starts below the lowest such point of the handlers now running.
#define FOREIGN_ENTRY_RESERVE 256
