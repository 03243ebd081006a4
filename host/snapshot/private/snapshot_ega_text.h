// SPDX-License-Identifier: MIT
// Whether a 640x350 picture is a screenshot of an EGA text screen: 80x25 cells of 8x14 pixels,
// each a character of the font in a foreground on a background colour.
#pragma once

#include <cstdint>
#include <span>

namespace huetrace::host {

// `pixels` name a colour each (any numbering), row by row. True when no cell holds more than two
// colours and the cells read as lines of text: runs of side-by-side cells that each hold a small
// shape clear of the cell's right column and its top and bottom rows, as the font's letters are,
// in many different shapes and making up a good share of the cells that are not one colour.
// Graphics (bands, line drawings, filled shapes, charts, a dot here and there) seldom do, even
// when they keep to two colours a cell.
bool looks_like_ega_text(std::span<const std::uint32_t> pixels, std::uint32_t width,
                         std::uint32_t height);

}  // namespace huetrace::host
