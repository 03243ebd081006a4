// SPDX-License-Identifier: MIT
// How DOS reads the names of files and devices: ASCII letters without regard to case, and the
// printer ports' device names.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc_layout.h"

namespace huetrace {

constexpr char dos_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The port that `name` (its letters, no terminator) names, LPT1 to LPT3 as 0 to 2; PRN is LPT1
// where `prn_too`. printer_port_count for any other name.
constexpr std::uint8_t printer_port_named(std::span<const char> name, bool prn_too) {
  if (prn_too && name.size() == 3 && dos_upper(name[0]) == 'P' && dos_upper(name[1]) == 'R' &&
      dos_upper(name[2]) == 'N') {
    return 0;
  }
  if (name.size() != 4 || dos_upper(name[0]) != 'L' || dos_upper(name[1]) != 'P' ||
      dos_upper(name[2]) != 'T') {
    return printer_port_count;
  }
  const auto number = static_cast<std::uint8_t>(name[3] - '1');
  return number < printer_port_count ? number : printer_port_count;
}

}  // namespace huetrace
