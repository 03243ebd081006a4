// SPDX-License-Identifier: MIT
// Port 0x61 as the speaker sees it: every write is kept with the machine time it was made at, so
// tones can be read back as edges.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/virtual/private/clock.h"

namespace huetrace {

struct SpeakerWrite {
  std::chrono::nanoseconds time{0};
  std::uint8_t value = 0;
  friend bool operator==(const SpeakerWrite&, const SpeakerWrite&) = default;
};

namespace vpc {

class Speaker {
 public:
  void write(Nanoseconds time, std::uint8_t value) {
    value_ = value;
    writes_.push_back(SpeakerWrite{time, value});
  }
  std::uint8_t read() const { return value_; }
  const std::vector<SpeakerWrite>& writes() const { return writes_; }
  void clear_writes() { writes_.clear(); }

 private:
  std::uint8_t value_ = 0;
  std::vector<SpeakerWrite> writes_;
};

}  // namespace vpc
}  // namespace huetrace
