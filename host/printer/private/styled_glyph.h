// SPDX-License-Identifier: MIT
// A character as the printer's head draws it in a style: squeezed or stretched to its pitch,
// double width or height, super- or subscript, italic, emphasised, and in draft on a coarser grid
// of dots than letter quality's.
#pragma once

#include <cstdint>
#include <vector>

#include "host/printer/printout.h"
#include "host/printer/private/glyphs.h"
#include "host/printer/private/printer_state.h"

namespace huetrace::printer {

// Rows of dots top first, bit x of a row the dot at column x; at most 64 columns.
struct DotMask {
  int width = 0;
  std::vector<std::uint64_t> rows;
};

// The underline's row in a cell of plain height.
inline constexpr int underline_row = 25;

// `glyph` in `style`, `width` dots wide before emphasis (the pitch's, doubled for double width).
// Box-drawing characters (`drawn`) keep their letter-quality dots in draft, so that frames still
// join.
DotMask styled_glyph(const CellMask& glyph, bool drawn, const TextStyle& style, int width,
                     PrintHead head);

}  // namespace huetrace::printer
