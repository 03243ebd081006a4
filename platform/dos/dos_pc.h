// SPDX-License-Identifier: MIT
// The real-mode DOS PC behind platform/pc.h. A program is one tiny-model .COM file: code, data and
// stack share the segment DOS loaded it at (offset 0x100 on), so the far address of anything in
// the program is {CS, its offset}. Services are real INT calls; handlers are entered through the
// assembly stubs of handler_entry.S, which run them on the program's own stack.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace huetrace {

// A (handler, previous) pair that handler_vector gave a vector for.
struct HandlerSlot {
  Handler handler = nullptr;
  const Vector* previous = nullptr;
};

inline constexpr std::uint8_t handler_slot_count = 12;  // as many stubs as handler_entry.S has

// The stack that handlers entered from other programs' stacks use once the program stays
// resident (before that, room below the start-up stack). It lies first in the program, at a fixed
// offset, all zeros until used, so that a test can tell how deep it has ever been used. A dump
// of HT's needs about 1 KiB of it; a handler entered from another stack during one starts a
// reserve further down.
inline constexpr std::uint16_t resident_stack_offset = 0x110;
inline constexpr std::uint16_t resident_stack_bytes = 2560;

class Pc {
 public:
  void* record = nullptr;
  std::array<HandlerSlot, handler_slot_count> slots = {};
};

// --- What each program's entry file provides and uses ------------------------------------------

// The program itself: runs once the platform is ready; its result is the exit code.
int dos_program_main(Pc& pc);

// The program's record: what program_data gives, in the program's segment.
void use_program_data(Pc& pc, void* record);

// For a resident program, inside its dos_program_main: what stays resident ends `bytes` into its
// record (a static in section .resident_image), and what lies behind goes with the transient part.
#define HUETRACE_RESIDENT_PART_ENDS(record, bytes)                            \
  asm(".globl huetrace_resident_end\n\t.set huetrace_resident_end, %c0 + %c1" \
      :                                                                       \
      : "i"(&(record)), "i"(bytes))

}  // namespace huetrace
