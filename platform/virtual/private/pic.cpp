// SPDX-License-Identifier: MIT
#include "platform/virtual/private/pic.h"

#include "platform/pc_layout.h"

namespace huetrace::vpc {

namespace {
// Operation command word 3 (bit 3 set, bit 4 clear) selects the register a read gives; its two
// low bits are "read register" and "in service rather than requests".
constexpr std::uint8_t ocw3_marker_mask = 0x18, ocw3_marker = 0x08;
constexpr std::uint8_t ocw3_read_register = 0x02, ocw3_in_service = 0x01;
constexpr std::uint8_t specific_end_of_interrupt = 0x60;
constexpr std::uint8_t specific_line_mask = 0x07;
}  // namespace

void Pic::acknowledge(unsigned line) {
  request_ &= static_cast<std::uint8_t>(~bit(line));
  in_service_ |= bit(line);
}

void Pic::write_command(std::uint8_t value) {
  if (value == pic::end_of_interrupt) {
    // Non-specific: ends the line of highest priority in service.
    for (unsigned line = 0; line < irq::lines; ++line) {
      if (in_service(line)) {
        in_service_ &= static_cast<std::uint8_t>(~bit(line));
        return;
      }
    }
    return;
  }
  if ((value & ~specific_line_mask) == specific_end_of_interrupt) {
    in_service_ &= static_cast<std::uint8_t>(~bit(value & specific_line_mask));
    return;
  }
  if ((value & ocw3_marker_mask) == ocw3_marker && (value & ocw3_read_register) != 0) {
    read_in_service_ = (value & ocw3_in_service) != 0;
  }
}

}  // namespace huetrace::vpc
