// SPDX-License-Identifier: MIT
// One strip of a graphics band as the printer gets it: the 24-dot columns of one colour, worked
// out column by column from the colour's plane as they are sent, so that no magnified copy of the
// band is ever held. Each of the strip's band rows is blown up to `magnification` dot rows and
// each print column to `magnification` columns; at magnification 1 the strip is the whole band.
#pragma once

#include <cstdint>
#include <span>

namespace huetrace {

// A 24-dot column with the top pin in bit 23: byte 0 of a column is bits 23 to 16.
using ColumnDots = std::uint32_t;

struct Strip {
  std::span<const std::uint8_t> plane;  // three bytes a print column
  std::uint8_t magnification = 1;
  std::uint8_t first_row = 0;  // band rows first_row to first_row + 24 / magnification - 1
  std::uint8_t rows = 24;

  // Columns of the strip: print columns times the magnification.
  std::uint16_t columns() const;
  ColumnDots column(std::uint16_t index) const;
  bool is_blank(std::uint16_t index) const;
  // Whether any print column has a dot in the strip's band rows.
  bool has_dots() const;
};

}  // namespace huetrace
