// SPDX-License-Identifier: MIT
// What the PC's display shows at one moment, as the terminal presenter draws it: the 80x25 text
// cells of the displayed page and the hardware cursor.
#pragma once

#include <array>
#include <cstdint>

namespace huetrace {
class Pc;
}  // namespace huetrace

namespace huetrace::host {

enum class CursorShape : std::uint8_t { block, half, underline };

struct TextFrame {
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  std::array<std::uint8_t, columns * rows * 2> cells{};  // character, attribute, ...
  int cursor_column = 0;
  int cursor_row = 0;
  bool cursor_visible = false;
  CursorShape cursor_shape = CursorShape::underline;

  std::uint8_t character(int column, int row) const { return cells[(row * columns + column) * 2]; }
  std::uint8_t attribute(int column, int row) const {
    return cells[(row * columns + column) * 2 + 1];
  }
  friend bool operator==(const TextFrame&, const TextFrame&) = default;
};

// The display as the adapter shows it: the active page of a text mode (a graphics mode shows as
// blank), the cursor of that page with its shape, hidden when it is off the screen or switched
// off in its start line.
TextFrame capture_text_frame(Pc& pc);

// The shape of a cursor of scan lines start to end, by how much of the cell it covers.
CursorShape classify_cursor(std::uint8_t start_line, std::uint8_t end_line);

// The colours of a text attribute byte: 16 foregrounds, 8 backgrounds, blink in bit 7.
struct CellColours {
  std::uint8_t foreground = 7;  // PC colour numbers: bit 0 blue, 1 green, 2 red, 3 bright
  std::uint8_t background = 0;
  bool blink = false;
  friend constexpr bool operator==(CellColours, CellColours) = default;
};
CellColours cell_colours(std::uint8_t attribute);

}  // namespace huetrace::host
