// SPDX-License-Identifier: MIT
#include "host/printer/private/styled_glyph.h"

#include <algorithm>

namespace huetrace::printer {
namespace {

constexpr int baseline = 21;
// Room for the widest glyph's slant and emphasis in a row of 64 dots.
constexpr int most_glyph_columns = 48;

DotMask from_cell(const CellMask& glyph) {
  DotMask mask{cell_width, {glyph.begin(), glyph.end()}};
  return mask;
}

bool dot(const DotMask& mask, int x, int y) {
  return (mask.rows[static_cast<std::size_t>(y)] >> x & 1u) != 0;
}

// Draft: the dots of a grid of `step_x` by `step_y`, each set where a third of its block is (so
// that strokes of two rows keep a row of three).
DotMask on_grid(const DotMask& mask, int step_x, int step_y) {
  DotMask out{mask.width, std::vector<std::uint64_t>(mask.rows.size())};
  const int height = static_cast<int>(mask.rows.size());
  for (int top = 0; top < height; top += step_y) {
    for (int left = 0; left < mask.width; left += step_x) {
      int set = 0, all = 0;
      for (int y = top; y < std::min(top + step_y, height); ++y) {
        for (int x = left; x < std::min(left + step_x, mask.width); ++x) {
          set += dot(mask, x, y) ? 1 : 0;
          ++all;
        }
      }
      if (3 * set < all) {
        continue;
      }
      for (int y = top; y < std::min(top + step_y, height); ++y) {
        for (int x = left; x < std::min(left + step_x, mask.width); ++x) {
          out.rows[static_cast<std::size_t>(y)] |= std::uint64_t{1} << x;
        }
      }
    }
  }
  return out;
}

// Each new column takes the dots of the old columns it covers.
DotMask to_width(const DotMask& mask, int width) {
  DotMask out{width, std::vector<std::uint64_t>(mask.rows.size())};
  for (int x = 0; x < width; ++x) {
    const int from = x * mask.width / width;
    const int to = std::max(from + 1, (x + 1) * mask.width / width);
    for (std::size_t y = 0; y < mask.rows.size(); ++y) {
      const std::uint64_t covered = mask.rows[y] >> from & ((std::uint64_t{1} << (to - from)) - 1);
      if (covered != 0) {
        out.rows[y] |= std::uint64_t{1} << x;
      }
    }
  }
  return out;
}

// Each new row takes the dots of the old rows it covers.
DotMask to_height(const DotMask& mask, int height) {
  const int old_height = static_cast<int>(mask.rows.size());
  DotMask out{mask.width, std::vector<std::uint64_t>(static_cast<std::size_t>(height))};
  for (int y = 0; y < height; ++y) {
    const int from = y * old_height / height;
    const int to = std::max(from + 1, (y + 1) * old_height / height);
    for (int row = from; row < to; ++row) {
      out.rows[static_cast<std::size_t>(y)] |= mask.rows[static_cast<std::size_t>(row)];
    }
  }
  return out;
}

}  // namespace

DotMask styled_glyph(const CellMask& glyph, bool drawn, const TextStyle& style, int width,
                     PrintHead head) {
  DotMask mask = from_cell(glyph);
  if (!drawn && head == PrintHead::nine_pin) {
    // Nine pins 1/72 inch apart: a letter is some eight dots tall, each 2.5 rows of 1/180.
    mask = on_grid(mask, 2, 3);
  } else if (!drawn && !style.letter_quality) {
    mask = on_grid(mask, 2, 2);
  }
  width = std::clamp(width, 1, most_glyph_columns);
  if (width != mask.width) {
    mask = to_width(mask, width);
  }
  int line = baseline;
  if (style.script != TextStyle::Script::none) {
    // Two thirds of the height, at the top of the cell or down to its descenders.
    DotMask small = to_height(mask, cell_height * 2 / 3);
    const std::size_t offset =
        style.script == TextStyle::Script::superscript ? 0 : cell_height / 3 - 2;
    std::fill(mask.rows.begin(), mask.rows.end(), 0);
    std::copy(small.rows.begin(), small.rows.end(),
              mask.rows.begin() + static_cast<std::ptrdiff_t>(offset));
    line = static_cast<int>(offset) + baseline * 2 / 3;
  }
  if (style.double_height) {
    mask = to_height(mask, 2 * cell_height);
    line *= 2;
  }
  if (style.italic) {
    // Slanted a dot for every four rows from the baseline.
    for (std::size_t y = 0; y < mask.rows.size(); ++y) {
      const int shift = (line - static_cast<int>(y)) / 4;
      mask.rows[y] = shift >= 0 ? mask.rows[y] << shift : mask.rows[y] >> -shift;
    }
    mask.width += (line + 3) / 4;
  }
  if (style.emphasised) {
    // Each dot again a dot to the right.
    for (std::uint64_t& row : mask.rows) {
      row |= row << 1;
    }
    mask.width += 1;
  }
  return mask;
}

}  // namespace huetrace::printer
