// SPDX-License-Identifier: MIT
// The screen writer: interprets screen strings (screen_text.h) into text-mode video memory with
// its own cursor, attribute and column window, and keeps the hardware cursor in step or hidden.
// Both programs use it; the installer's form differs in start-up and in two codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/common/screen/screen_text.h"
#include "platform/pc.h"
#include "platform/pc_layout.h"

namespace huetrace {

namespace text_screen {
inline constexpr std::uint8_t columns = 80;
inline constexpr std::uint8_t rows = 25;
inline constexpr std::uint8_t last_column = columns - 1;
inline constexpr std::uint8_t last_row = rows - 1;
inline constexpr std::uint16_t cell_count = columns * rows;
inline constexpr std::uint8_t normal_attribute = 0x07;  // light grey on black
}  // namespace text_screen

struct CursorPosition {
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  friend constexpr bool operator==(CursorPosition, CursorPosition) = default;
};

// The writer's state as codes 0x1A and 0x1B save and restore it.
struct WriterState {
  CursorPosition cursor;
  CursorPosition saved_cursor;  // codes 0x0E and 0x0F
  bool cursor_hidden = false;
  bool saved_cursor_hidden = false;
  std::uint8_t attribute = text_screen::normal_attribute;
  std::uint16_t cursor_shape = 0;  // start line high, end line low, as int 10h AH=01h takes it
  std::uint8_t window_left = 0;    // columns bounding scrolls and blanks
  std::uint8_t window_right = text_screen::last_column;
  friend constexpr bool operator==(const WriterState&, const WriterState&) = default;
};

// One save area: a second save overwrites the first.
struct ScreenSaveArea {
  std::array<std::uint8_t, text_screen::cell_count * 2> cells{};  // character, attribute, ...
  WriterState state;
};

enum class WriterForm : std::uint8_t {
  utility,    // sets the 80x25 mode only when needed and reduces attributes on monochrome
  installer,  // always sets mode 3, never reduces, and code 0x19 blanks in the normal attribute
};

struct ScreenWriter {
  WriterState state;
  WriterForm form = WriterForm::utility;
  bool colour_display = true;  // the utility form's monochrome reduction is off while set
  std::uint8_t bios_cursor_end_line = 0;
  std::uint16_t video_segment = display::colour_text_segment;
  std::uint16_t crt_port = 0;  // CRT controller base; its status port is base + 6
  ScreenSaveArea save_area;
};

void screen_init(Pc& pc, ScreenWriter& writer, WriterForm form);

// Interprets `text` up to its end or an `end` code and returns where the writer's cursor is.
CursorPosition put_text(Pc& pc, ScreenWriter& writer, std::span<const std::uint8_t> text);

// Column 0 of the bottom row, cursor shown: where DOS carries on after a program.
void cursor_to_bottom(Pc& pc, ScreenWriter& writer);

// The offset of cell (col, row) in the video segment; the attribute byte follows the character.
constexpr std::uint16_t cell_offset(CursorPosition at) {
  return static_cast<std::uint16_t>((at.row * text_screen::columns + at.col) * 2);
}

}  // namespace huetrace
