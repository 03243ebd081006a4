// SPDX-License-Identifier: MIT
// Where the terminal demo draws what, shared by the demo and the test that looks at it in tmux.
#pragma once

#include <cstdint>

namespace huetrace::terminal_demo {

inline constexpr std::uint8_t title_row = 1, title_column = 2;
// Row grid_top + b, column grid_left + f holds the hex digit of f in attribute b * 16 + f.
inline constexpr std::uint8_t grid_top = 4, grid_left = 10;
inline constexpr std::uint8_t blink_row = 13, blink_column = 10, blink_attribute = 0x8A;
// Bytes frame_first to frame_last from column glyph_column of frame_row; bytes 0x01 to 0x1F and
// then 0x7F from the same column of control_row.
inline constexpr std::uint8_t frame_row = 15, control_row = 16, glyph_column = 10;
inline constexpr std::uint8_t frame_first = 0xB0, frame_last = 0xDF;
// The last keystroke, as "scan XX char YY".
inline constexpr std::uint8_t key_row = 18, key_column = 12;
inline constexpr std::uint8_t cursor_row = 20, cursor_column = 12;
inline constexpr char ended_line[] = "Demo ended";

}  // namespace huetrace::terminal_demo
