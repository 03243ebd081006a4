// SPDX-License-Identifier: MIT
#include "host/printer/printout_splitter.h"

#include <algorithm>
#include <variant>

namespace huetrace::printer {

void PrintoutSplitter::take(std::span<const std::uint8_t> bytes, std::vector<std::size_t>& ended) {
  for (const std::uint8_t byte : bytes) {
    parser_.feed(std::span<const std::uint8_t>(&byte, 1), commands_);
    ++in_hand_;
    for (const Command& command : commands_) {
      if (!std::holds_alternative<Reset>(command)) {
        data_ = true;
        form_feed_last_ = std::holds_alternative<FormFeed>(command);
      } else if (data_) {
        ended.push_back(in_hand_);
        in_hand_ = 0;
        data_ = false;
        form_feed_last_ = false;
      }
    }
    commands_.clear();
  }
}

bool PrintoutSplitter::silence_ends(std::chrono::milliseconds silence) const {
  if (in_hand_ == 0)
    return false;
  return silence >= (form_feed_last_ ? std::min(times_.after_form_feed, times_.idle) : times_.idle);
}

std::size_t PrintoutSplitter::end_in_hand() {
  const std::size_t length = in_hand_;
  parser_ = Parser{};  // a command cut by the silence is left as it is
  in_hand_ = 0;
  data_ = false;
  form_feed_last_ = false;
  return length;
}

}  // namespace huetrace::printer
