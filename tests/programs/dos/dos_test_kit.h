// What the DOS test programs share: the words of their command line, text comparison and waits
// on the BIOS tick count.
#pragma once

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

}  // namespace huetrace::dos_test
