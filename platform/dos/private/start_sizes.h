// SPDX-License-Identifier: MIT
// Stack room a program needs above its image: handlers entered from other stacks before the
// program stays resident, then the program's own stack (start.S checks it, start.cpp uses it).
#pragma once

#define FOREIGN_ENTRY_STACK_BYTES 2048
#define PROGRAM_STACK_BYTES 3072
#define STACK_NEEDED (FOREIGN_ENTRY_STACK_BYTES + PROGRAM_STACK_BYTES)
