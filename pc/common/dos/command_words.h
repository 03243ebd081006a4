// SPDX-License-Identifier: MIT
// The words of a DOS program's command tail (PSP offset 0x80: a length byte, the text, a CR),
// separated by spaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ascii.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {

class CommandWords {
 public:
  explicit CommandWords(Pc& pc)
      : pc_(pc), tail_{psp::command_tail, program_segment(pc)}, length_(read_byte(pc, tail_)) {}

  // The next word into `word`, NUL-terminated and cut to fit; false when there is none.
  bool next(std::span<char> word) {
    while (at_ <= length_ && read_byte(pc_, tail_.plus(at_)) == ' ')
      ++at_;
    std::size_t size = 0;
    while (at_ <= length_) {
      const auto c = static_cast<char>(read_byte(pc_, tail_.plus(at_)));
      if (c == ' ' || c == ascii::carriage_return)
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

}  // namespace huetrace
