// SPDX-License-Identifier: MIT
// Screen strings as data: the control codes of the screen writer and a builder that lets a screen
// read like the screen it draws.
//
//   using namespace screen_code;
//   constexpr auto box_top = screen_text(move_to(10, 13), set_attribute(0x17),
//   cp437::double_top_left,
//                                        repeat(59, cp437::double_horizontal),
//                                        cp437::double_top_right);
//
// A string is a byte array with its length, so arguments of any value (0x00 included) go through
// untouched; put_text stops at the array's end or at an `end` code in the place of a code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/common/cp437_characters.h"

namespace huetrace {

// Bytes 0x01 to 0x1B of a screen string are codes; each takes the argument bytes noted after it.
enum class ScreenCode : std::uint8_t {
  end = 0x00,
  scroll_up = 0x01,         // top, count
  scroll_down = 0x02,       // top, count
  clear_to_row_end = 0x03,  //
  clear_rows = 0x04,        // n: the rest of the row and n - 1 rows below (0: all below)
  set_attribute = 0x05,     // attribute
  repeat = 0x06,            // count, character
  bell = 0x07,              //
  backspace = 0x08,         //
  tab = 0x09,               //
  line_feed = 0x0A,         //
  move_to = 0x0B,           // column, row
  home = 0x0C,              //
  carriage_return = 0x0D,   //
  save_cursor = 0x0E,       //
  restore_cursor = 0x0F,    //
  hide_cursor = 0x10,       //
  show_cursor = 0x11,       //
  up = 0x12,                //
  down = 0x13,              //
  left = 0x14,              //
  right = 0x15,             //
  set_cursor_shape = 0x16,  // start line, end line (start 0xFF: a CursorPreset)
  paint_rectangle = 0x17,   // attribute, width, height
  set_window = 0x18,        // left column, right column
  blank_rows = 0x19,        // top, count
  save_screen = 0x1A,       //
  restore_screen = 0x1B,    //
};

// Bytes from here up are characters.
inline constexpr std::uint8_t first_character = 0x1C;

// With start line 0xFF, the cursor shape is built from the BIOS end line.
inline constexpr std::uint8_t cursor_preset_marker = 0xFF;
enum class CursorPreset : std::uint8_t { block = 0, half = 1, underline = 2 };

// Code page 437 glyphs the screens frame things with.

template <std::size_t N>
struct ScreenText {
  std::array<std::uint8_t, N> bytes{};

  constexpr operator std::span<const std::uint8_t>() const { return bytes; }
};

namespace screen_text_detail {

template <class Part>
struct PartSize;
template <>
struct PartSize<ScreenCode> {
  static constexpr std::size_t value = 1;
};
template <>
struct PartSize<std::uint8_t> {
  static constexpr std::size_t value = 1;
};
template <std::size_t N>
struct PartSize<char[N]> {
  static constexpr std::size_t value = N - 1;  // a literal's NUL is not part of the text
};
template <std::size_t N>
struct PartSize<ScreenText<N>> {
  static constexpr std::size_t value = N;
};

template <std::size_t N>
constexpr void append(std::array<std::uint8_t, N>& to, std::size_t& at, ScreenCode code) {
  to[at++] = static_cast<std::uint8_t>(code);
}
template <std::size_t N>
constexpr void append(std::array<std::uint8_t, N>& to, std::size_t& at, std::uint8_t character) {
  to[at++] = character;
}
template <std::size_t N, std::size_t M>
constexpr void append(std::array<std::uint8_t, N>& to, std::size_t& at, const char (&text)[M]) {
  for (std::size_t i = 0; i + 1 < M; ++i)
    to[at++] = static_cast<std::uint8_t>(text[i]);
}
template <std::size_t N, std::size_t M>
constexpr void append(std::array<std::uint8_t, N>& to, std::size_t& at, const ScreenText<M>& text) {
  for (std::uint8_t byte : text.bytes)
    to[at++] = byte;
}

}  // namespace screen_text_detail

// Joins codes (ScreenCode or the builders below), characters (std::uint8_t), text literals and
// other screen texts into one screen text.
template <class... Parts>
constexpr auto screen_text(const Parts&... parts) {
  ScreenText<(std::size_t{0} + ... + screen_text_detail::PartSize<Parts>::value)> joined;
  std::size_t at = 0;
  (screen_text_detail::append(joined.bytes, at, parts), ...);
  return joined;
}

// One builder per code, named as the code, for writing screens with `using namespace screen_code`.
namespace screen_code {

template <class... Arguments>
constexpr ScreenText<1 + sizeof...(Arguments)> code(ScreenCode which, Arguments... arguments) {
  return {{static_cast<std::uint8_t>(which), static_cast<std::uint8_t>(arguments)...}};
}

inline constexpr ScreenText<1> end = code(ScreenCode::end);
constexpr ScreenText<3> scroll_up(std::uint8_t top, std::uint8_t count) {
  return code(ScreenCode::scroll_up, top, count);
}
constexpr ScreenText<3> scroll_down(std::uint8_t top, std::uint8_t count) {
  return code(ScreenCode::scroll_down, top, count);
}
inline constexpr ScreenText<1> clear_to_row_end = code(ScreenCode::clear_to_row_end);
constexpr ScreenText<2> clear_rows(std::uint8_t rows) {
  return code(ScreenCode::clear_rows, rows);
}
constexpr ScreenText<2> set_attribute(std::uint8_t attribute) {
  return code(ScreenCode::set_attribute, attribute);
}
constexpr ScreenText<3> repeat(std::uint8_t count, std::uint8_t character) {
  return code(ScreenCode::repeat, count, character);
}
inline constexpr ScreenText<1> bell = code(ScreenCode::bell);
inline constexpr ScreenText<1> backspace = code(ScreenCode::backspace);
inline constexpr ScreenText<1> tab = code(ScreenCode::tab);
inline constexpr ScreenText<1> line_feed = code(ScreenCode::line_feed);
constexpr ScreenText<3> move_to(std::uint8_t column, std::uint8_t row) {
  return code(ScreenCode::move_to, column, row);
}
inline constexpr ScreenText<1> home = code(ScreenCode::home);
inline constexpr ScreenText<1> carriage_return = code(ScreenCode::carriage_return);
inline constexpr ScreenText<1> save_cursor = code(ScreenCode::save_cursor);
inline constexpr ScreenText<1> restore_cursor = code(ScreenCode::restore_cursor);
inline constexpr ScreenText<1> hide_cursor = code(ScreenCode::hide_cursor);
inline constexpr ScreenText<1> show_cursor = code(ScreenCode::show_cursor);
inline constexpr ScreenText<1> up = code(ScreenCode::up);
inline constexpr ScreenText<1> down = code(ScreenCode::down);
inline constexpr ScreenText<1> left = code(ScreenCode::left);
inline constexpr ScreenText<1> right = code(ScreenCode::right);
constexpr ScreenText<3> set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line) {
  return code(ScreenCode::set_cursor_shape, start_line, end_line);
}
constexpr ScreenText<3> set_cursor_shape(CursorPreset preset) {
  return code(ScreenCode::set_cursor_shape, cursor_preset_marker, preset);
}
constexpr ScreenText<4> paint_rectangle(std::uint8_t attribute, std::uint8_t width,
                                        std::uint8_t height) {
  return code(ScreenCode::paint_rectangle, attribute, width, height);
}
constexpr ScreenText<3> set_window(std::uint8_t left_column, std::uint8_t right_column) {
  return code(ScreenCode::set_window, left_column, right_column);
}
constexpr ScreenText<3> blank_rows(std::uint8_t top, std::uint8_t count) {
  return code(ScreenCode::blank_rows, top, count);
}
inline constexpr ScreenText<1> save_screen = code(ScreenCode::save_screen);
inline constexpr ScreenText<1> restore_screen = code(ScreenCode::restore_screen);

}  // namespace screen_code

}  // namespace huetrace
