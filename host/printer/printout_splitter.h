// SPDX-License-Identifier: MIT
// Where one printout ends and the next begins in a printer's byte stream as it arrives (a printer
// file that an emulator or a resident program appends to): at a reset (ESC @) that follows
// printed data, as every job of HT's and most programs' ends, and when the stream falls silent,
// as a printer ejects the page after a pause — sooner after a form feed, which has ended a page.
// Commands are read whole, so the bytes 1B 40 inside a bit image end nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/printer/escp.h"

namespace huetrace::printer {

struct SplitterTimes {
  std::chrono::milliseconds idle{3000};             // a silence that ends a printout
  std::chrono::milliseconds after_form_feed{1000};  // the same when its last command was FF
};

class PrintoutSplitter {
 public:
  explicit PrintoutSplitter(SplitterTimes times = {}) : times_(times) {}

  // Takes bytes as they arrive; appends to `ended` the length in bytes of each printout they
  // end, counted from the end of the printout before.
  void take(std::span<const std::uint8_t> bytes, std::vector<std::size_t>& ended);

  // Bytes taken since the last printout ended, and whether any of them prints (a lone reset
  // does not, and makes no printout of its own).
  std::size_t bytes_in_hand() const { return in_hand_; }
  bool holds_data() const { return data_; }

  // Whether a silence this long ends the printout in hand.
  bool silence_ends(std::chrono::milliseconds silence) const;

  // Ends the printout in hand (the stream has fallen silent or ended); gives its length.
  std::size_t end_in_hand();

 private:
  SplitterTimes times_;
  Parser parser_;
  std::vector<Command> commands_;
  std::size_t in_hand_ = 0;
  bool data_ = false;
  bool form_feed_last_ = false;
};

}  // namespace huetrace::printer
