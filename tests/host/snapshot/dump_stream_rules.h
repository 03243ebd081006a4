// SPDX-License-Identifier: MIT
// What every printer stream of a dump shows, built from the rules of the stream, for tests that
// check a dump reached the printer whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace huetrace::testing {

inline bool contains(const std::vector<std::uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// The header's mode line: the mode in two digits, the width and height in three.
inline std::string mode_line(unsigned mode, unsigned width, unsigned height) {
  char line[64];
  std::snprintf(line, sizeof line, " Screen mode = %02u  %03u x %03u ", mode, width, height);
  return line;
}

// Every printed dump ends by resetting the printer: ESC 0x40.
inline bool ends_with_reset(const std::vector<std::uint8_t>& stream) {
  return stream.size() >= 2 && stream[stream.size() - 2] == 0x1B && stream.back() == 0x40;
}

}  // namespace huetrace::testing
