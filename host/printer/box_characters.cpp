// SPDX-License-Identifier: MIT
#include <algorithm>

#include "host/printer/private/glyphs.h"

namespace huetrace::printer {
namespace {

enum Line : std::uint8_t { none, single, twin };

// The arms of each box-drawing character 0xB3-0xDA, in the order up, down, left, right.
struct Arms {
  Line up, down, left, right;
};
constexpr std::array<Arms, 0xDA - 0xB3 + 1> box_arms = {{
    {single, single, none, none},      // B3 │
    {single, single, single, none},    // B4 ┤
    {single, single, twin, none},      // B5 ╡
    {twin, twin, single, none},        // B6 ╢
    {none, twin, single, none},        // B7 ╖
    {none, single, twin, none},        // B8 ╕
    {twin, twin, twin, none},          // B9 ╣
    {twin, twin, none, none},          // BA ║
    {none, twin, twin, none},          // BB ╗
    {twin, none, twin, none},          // BC ╝
    {twin, none, single, none},        // BD ╜
    {single, none, twin, none},        // BE ╛
    {none, single, single, none},      // BF ┐
    {single, none, none, single},      // C0 └
    {single, none, single, single},    // C1 ┴
    {none, single, single, single},    // C2 ┬
    {single, single, none, single},    // C3 ├
    {none, none, single, single},      // C4 ─
    {single, single, single, single},  // C5 ┼
    {single, single, none, twin},      // C6 ╞
    {twin, twin, none, single},        // C7 ╟
    {twin, none, none, twin},          // C8 ╚
    {none, twin, none, twin},          // C9 ╔
    {twin, none, twin, twin},          // CA ╩
    {none, twin, twin, twin},          // CB ╦
    {twin, twin, none, twin},          // CC ╠
    {none, none, twin, twin},          // CD ═
    {twin, twin, twin, twin},          // CE ╬
    {single, none, twin, twin},        // CF ╧
    {twin, none, single, single},      // D0 ╨
    {none, single, twin, twin},        // D1 ╤
    {none, twin, single, single},      // D2 ╥
    {twin, none, none, single},        // D3 ╙
    {single, none, none, twin},        // D4 ╘
    {none, single, none, twin},        // D5 ╒
    {none, twin, none, single},        // D6 ╓
    {twin, twin, single, single},      // D7 ╫
    {single, single, twin, twin},      // D8 ╪
    {single, none, single, none},      // D9 ┘
    {none, single, none, single},      // DA ┌
}};

// Strokes are two dots thick; a twin line is two strokes with two dots between them, around the
// cell's centre line.
struct Span {
  int from, to;  // half-open
};
constexpr Span single_stroke(int centre) {
  return {centre - 1, centre + 1};
}
constexpr Span twin_band(int centre) {
  return {centre - 4, centre + 4};
}
constexpr Span twin_gap(int centre) {
  return {centre - 2, centre + 2};
}

void fill(CellMask& mask, Span columns, Span rows, bool ink) {
  const std::uint32_t bits = ((1u << columns.to) - 1) & ~((1u << columns.from) - 1);
  for (int row = rows.from; row < rows.to; ++row) {
    mask[row] = ink ? mask[row] | bits : mask[row] & ~bits;
  }
}

// One arm of a box character: from its edge of the cell towards the centre.
struct Arm {
  Line line;
  bool vertical;
  bool from_low_edge;      // from the top or the left edge
  Line across;             // the style of the arms at right angles to this one
  bool across_both_sides;  // those arms run on both sides of the centre
  bool opposite;           // the arm on the other side of the centre is there

  int length() const { return vertical ? cell_height : cell_width; }
  int centre() const { return length() / 2; }
  int cross_centre() const { return (vertical ? cell_width : cell_height) / 2; }

  // Where the arm runs along its own axis, to `reach` counted from its edge.
  Span along(int reach) const {
    return from_low_edge ? Span{0, reach} : Span{length() - reach, length()};
  }
  void fill_part(CellMask& mask, Span cross, int reach, bool ink) const {
    if (vertical) {
      fill(mask, cross, along(reach), ink);
    } else {
      fill(mask, along(reach), cross, ink);
    }
  }
  // A twin arm ends on the far stroke of a twin line across it, or on a single line across it.
  int twin_reach(bool gap) const {
    switch (across) {
      case none:
        return centre();
      case single:
        return centre() + 1;
      case twin:
        return centre() + (gap ? 2 : 4);
    }
    return centre();
  }
  // A single arm crosses the centre, except that it stops at a twin line across it: at the near
  // stroke when that line runs on through, at the far one when the line ends here.
  int single_reach() const {
    if (across != twin || opposite) {
      return centre() + 1;
    }
    return across_both_sides ? centre() - 2 : centre() + 4;
  }
};

CellMask box_character(Arms arms) {
  auto arm = [&](Line line, bool vertical, bool low, Line side_a, Line side_b, Line opposite) {
    return Arm{line,
               vertical,
               low,
               std::max(side_a, side_b),
               side_a != none && side_b != none,
               opposite != none};
  };
  const std::array<Arm, 4> all = {
      arm(arms.up, true, true, arms.left, arms.right, arms.down),
      arm(arms.down, true, false, arms.left, arms.right, arms.up),
      arm(arms.left, false, true, arms.up, arms.down, arms.right),
      arm(arms.right, false, false, arms.up, arms.down, arms.left),
  };
  CellMask mask{};
  // Twin lines are solid bands with their middles cleared, so that corners and junctions open
  // into each other; single lines are drawn last, across those gaps where they cross.
  for (const Arm& a : all) {
    if (a.line == twin) {
      a.fill_part(mask, twin_band(a.cross_centre()), a.twin_reach(false), true);
    }
  }
  for (const Arm& a : all) {
    if (a.line == twin) {
      a.fill_part(mask, twin_gap(a.cross_centre()), a.twin_reach(true), false);
    }
  }
  for (const Arm& a : all) {
    if (a.line == single) {
      a.fill_part(mask, single_stroke(a.cross_centre()), a.single_reach(), true);
    }
  }
  return mask;
}

// Light, medium and dark shade: one dot in four, every other dot, three in four.
CellMask shade(int level) {
  CellMask mask{};
  for (int row = 0; row < cell_height; ++row) {
    for (int column = 0; column < cell_width; ++column) {
      const bool odd_row = row % 2 != 0;
      const bool odd_column = column % 2 != 0;
      const bool dot = level == 1   ? !odd_row && !odd_column
                       : level == 2 ? odd_row == odd_column
                                    : !(odd_row && odd_column);
      if (dot) {
        mask[row] |= 1u << column;
      }
    }
  }
  return mask;
}

CellMask block(Span columns, Span rows) {
  CellMask mask{};
  fill(mask, columns, rows, true);
  return mask;
}

}  // namespace

std::optional<CellMask> drawn_character(std::uint8_t code) {
  constexpr Span all_columns{0, cell_width};
  constexpr Span all_rows{0, cell_height};
  switch (code) {
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return shade(code - 0xB0 + 1);
    case 0xDB:
      return block(all_columns, all_rows);
    case 0xDC:
      return block(all_columns, {cell_height / 2, cell_height});
    case 0xDD:
      return block({0, cell_width / 2}, all_rows);
    case 0xDE:
      return block({cell_width / 2, cell_width}, all_rows);
    case 0xDF:
      return block(all_columns, {0, cell_height / 2});
    default:
      if (code >= 0xB3 && code <= 0xDA) {
        return box_character(box_arms[code - 0xB3]);
      }
      return std::nullopt;
  }
}

}  // namespace huetrace::printer
