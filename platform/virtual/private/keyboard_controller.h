// SPDX-License-Identifier: MIT
// The keyboard controller's output side: scan-code bytes wait in line and reach port 0x60 one at
// a time, each raising IRQ 1, the next one only after the previous was read.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

namespace huetrace::vpc {

class KeyboardController {
 public:
  void queue(std::span<const std::uint8_t> bytes) {
    waiting_.insert(waiting_.end(), bytes.begin(), bytes.end());
  }
  bool has_waiting() const { return !waiting_.empty(); }

  // Moves the next waiting byte into the output buffer when that is free; true when it did, and
  // the caller then raises the interrupt.
  bool latch_next() {
    if (full_ || waiting_.empty())
      return false;
    data_ = waiting_.front();
    waiting_.pop_front();
    full_ = true;
    return true;
  }
  // Port 0x60: reading empties the output buffer; the byte stays readable.
  std::uint8_t read_data() {
    full_ = false;
    return data_;
  }

 private:
  std::deque<std::uint8_t> waiting_;
  std::uint8_t data_ = 0;
  bool full_ = false;
};

}  // namespace huetrace::vpc
