// SPDX-License-Identifier: MIT
#include "pc/ht/dump/private/strip.h"

#include "pc/ht/dump/dump_engine.h"

namespace huetrace {
namespace {

inline constexpr ColumnDots top_dot = ColumnDots{1} << (band_rows - 1);

// The band's 24 rows of `print_column`.
ColumnDots band_column(std::span<const std::uint8_t> plane, std::uint16_t print_column) {
  const std::size_t at = std::size_t{print_column} * column_bytes;
  return ColumnDots{plane[at]} << 16 | ColumnDots{plane[at + 1]} << 8 | plane[at + 2];
}

// The strip's band rows within a band column.
ColumnDots strip_rows(const Strip& strip) {
  return ((ColumnDots{1} << strip.rows) - 1) << (band_rows - strip.first_row - strip.rows);
}

}  // namespace

std::uint16_t Strip::columns() const {
  return static_cast<std::uint16_t>(plane.size() / column_bytes * magnification);
}

ColumnDots Strip::column(std::uint16_t index) const {
  const ColumnDots band = band_column(plane, static_cast<std::uint16_t>(index / magnification));
  if (magnification == 1)
    return band;
  const ColumnDots block = (ColumnDots{1} << magnification) - 1;
  ColumnDots dots = 0;
  // The strip's rows from the top, until no dot is left below.
  ColumnDots rest = band & strip_rows(*this);
  for (std::uint8_t r = 0; rest != 0; ++r) {
    const ColumnDots row = top_dot >> (first_row + r);
    if ((rest & row) != 0) {
      dots |= block << (band_rows - (r + 1) * magnification);
      rest &= ~row;
    }
  }
  return dots;
}

bool Strip::is_blank(std::uint16_t index) const {
  return (band_column(plane, static_cast<std::uint16_t>(index / magnification)) &
          strip_rows(*this)) == 0;
}

bool Strip::has_dots() const {
  const ColumnDots rows_mask = strip_rows(*this);
  for (std::uint16_t x = 0; x < plane.size() / column_bytes; ++x) {
    if ((band_column(plane, x) & rows_mask) != 0)
      return true;
  }
  return false;
}

}  // namespace huetrace
