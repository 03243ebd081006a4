// SPDX-License-Identifier: MIT
#include "host/terminal/terminal_frame.h"

#include <algorithm>
#include <span>

#include "platform/pc_layout.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

namespace {

// Bit 5 of the start line switches the cursor off on the 6845 and its successors.
inline constexpr std::uint8_t cursor_off_bit = 0x20;
inline constexpr std::uint8_t scan_line_bits = 0x1F;

namespace attribute_bits {
inline constexpr std::uint8_t foreground = 0x0F;
inline constexpr std::uint8_t background = 0x70;
inline constexpr int background_shift = 4;
inline constexpr std::uint8_t blink = 0x80;
}  // namespace attribute_bits

}  // namespace

CursorShape classify_cursor(std::uint8_t start_line, std::uint8_t end_line) {
  const int start = start_line & scan_line_bits, end = end_line & scan_line_bits;
  if (start * 4 <= end)
    return CursorShape::block;
  if (start * 2 <= end + 1)
    return CursorShape::half;
  return CursorShape::underline;
}

CellColours cell_colours(std::uint8_t attribute) {
  return CellColours{static_cast<std::uint8_t>(attribute & attribute_bits::foreground),
                     static_cast<std::uint8_t>((attribute & attribute_bits::background) >>
                                               attribute_bits::background_shift),
                     (attribute & attribute_bits::blink) != 0};
}

TextFrame capture_text_frame(Pc& pc) {
  TextFrame frame;
  const vpc::Memory& memory = pc.memory();
  const vpc::VideoMode& mode = pc.display_mode();
  if (!mode.text)
    return frame;

  // A monochrome adapter has its memory at B000 whatever mode was asked of it.
  const bool monochrome = equipment::is_monochrome(memory.read_word(bios_data::equipment));
  const std::uint16_t segment = monochrome ? display::mono_text_segment : mode.segment;
  const std::uint16_t page_start = memory.read_word(bios_data::video_page_start);
  const int columns = std::min<int>(mode.columns, TextFrame::columns);
  const int rows = std::min<int>(mode.rows, TextFrame::rows);
  for (int row = 0; row < rows; ++row) {
    const auto at = static_cast<std::uint16_t>(page_start + row * mode.columns * 2);
    memory.read(FarPtr{at, segment},
                std::span(frame.cells)
                    .subspan(static_cast<std::size_t>(row) * TextFrame::columns * 2,
                             static_cast<std::size_t>(columns) * 2));
  }

  const std::uint8_t page = memory.read_byte(bios_data::active_page);
  const std::uint16_t position =
      memory.read_word(bios_data::cursor_positions.plus(static_cast<std::uint16_t>(page * 2)));
  const std::uint16_t shape = memory.read_word(bios_data::cursor_shape);
  frame.cursor_column = low_byte(position);
  frame.cursor_row = high_byte(position);
  frame.cursor_shape = classify_cursor(high_byte(shape), low_byte(shape));
  frame.cursor_visible = frame.cursor_column < columns && frame.cursor_row < rows &&
                         (high_byte(shape) & cursor_off_bit) == 0;
  return frame;
}

}  // namespace huetrace::host
