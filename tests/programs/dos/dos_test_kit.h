// SPDX-License-Identifier: MIT
// What the DOS test programs share: the words of their command line, text comparison and waits
// on the BIOS tick count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/common/dos/command_words.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace::dos_test {

using huetrace::CommandWords;

constexpr bool same_text(const char* a, const char* b) {
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

inline std::uint16_t tick_low(Pc& pc) {
  return read_word(pc, bios_data::tick_count_low);
}

// Waits with interrupts as they are (enabled in a program), so ticks and handlers run meanwhile.
inline void wait_ticks(Pc& pc, std::uint16_t ticks) {
  const std::uint16_t start = tick_low(pc);
  while (static_cast<std::uint16_t>(tick_low(pc) - start) < ticks)
    poll_interrupts(pc);
}

// Whether `vector` leads to a resident copy of this program, whose record begins with `signature`:
// that copy's record lies at the same offset as `record` in the segment the vector leads to, which
// `resident` then gives.
template <std::size_t length>
bool find_resident_copy(Pc& pc, std::uint8_t vector, const void* record,
                        const std::array<char, length>& signature, FarPtr& resident) {
  const FarPtr own = far_address(pc, record);
  resident = FarPtr{own.offset, get_vector(pc, vector).address.segment};
  if (resident.segment == own.segment)
    return false;
  for (std::uint16_t i = 0; i < length; ++i) {
    if (read_byte(pc, resident.plus(i)) != static_cast<std::uint8_t>(signature[i]))
      return false;
  }
  return true;
}

}  // namespace huetrace::dos_test
