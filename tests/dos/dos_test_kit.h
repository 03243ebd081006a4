// What the DOS test programs share: the words of their command line, text comparison and waits
// on the BIOS tick count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace::dos_test {

// The words of the program's command tail, separated by spaces, one after the other.
class CommandWords {
 public:
  explicit CommandWords(Pc& pc)
      : pc_(pc),
        tail_{psp::command_tail, far_address(pc, program_data(pc)).segment},
        length_(read_byte(pc, tail_)) {}

  // The next word into `word`, NUL-terminated and cut to fit; false when there is none.
  bool next(std::span<char> word) {
    while (at_ <= length_ && read_byte(pc_, tail_.plus(at_)) == ' ')
      ++at_;
    std::size_t size = 0;
    while (at_ <= length_) {
      const auto c = static_cast<char>(read_byte(pc_, tail_.plus(at_)));
      if (c == ' ' || c == '\r')
        break;
      if (size + 1 < word.size())
        word[size++] = c;
      ++at_;
    }
    word[size] = 0;
    return size > 0;
  }

 private:
  Pc& pc_;
  FarPtr tail_;
  std::uint8_t length_;
  std::uint8_t at_ = 1;
};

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
