// SPDX-License-Identifier: MIT
#include "host/printer/private/palette.h"
#include "host/printer/private/printout_errors.h"

namespace huetrace::printer {

std::uint16_t Palette::number_of(Rgb colour) {
  const std::uint32_t key = static_cast<std::uint32_t>(colour.red) << 16 |
                            static_cast<std::uint32_t>(colour.green) << 8 | colour.blue;
  if (const auto known = numbers_.find(key); known != numbers_.end()) {
    return known->second;
  }
  if (colours_.size() == no_colour) {
    stop_rendering(PrintoutErrorKind::too_large,
                   "a page of more than 65535 colours cannot be made");
  }
  const auto number = static_cast<std::uint16_t>(colours_.size());
  colours_.push_back(colour);
  numbers_.emplace(key, number);
  return number;
}

}  // namespace huetrace::printer
