// SPDX-License-Identifier: MIT
// HT's install screen: the title page, the box its messages stand in, the messages themselves and
// the clean-up that leaves DOS a normal bottom row. All of it goes through the screen writer in
// the installer's form, and none of it stays in memory once HT is resident.
#pragma once

#include <cstdint>
#include <span>

#include "pc/common/screen/screen_text.h"
#include "pc/common/screen/screen_writer.h"
#include "platform/pc.h"

namespace huetrace {

namespace install_colour {
inline constexpr std::uint8_t page = 0x40;         // black on red
inline constexpr std::uint8_t box = 0x17;          // white on blue: frames and messages
inline constexpr std::uint8_t title = 0x1E;        // yellow on blue
inline constexpr std::uint8_t printers = 0x4E;     // yellow on red
inline constexpr std::uint8_t highlight = 0x8A;    // blinking bright green on black
inline constexpr std::uint8_t lower_frame = 0x13;  // cyan on blue
inline constexpr std::uint8_t shadow = 0x04;       // red on black: a dark cell on the red page
inline constexpr std::uint8_t warning = 0x1C;      // bright red on blue
}  // namespace install_colour

namespace install_layout {

using namespace screen_code;

inline constexpr std::uint8_t frame_left = 10;
inline constexpr std::uint8_t frame_inner_width = 59;
inline constexpr std::uint8_t frame_right = frame_left + frame_inner_width + 1;

constexpr auto frame_edge(std::uint8_t row, std::uint8_t left_corner, std::uint8_t right_corner) {
  return screen_text(move_to(frame_left, row), left_corner,
                     repeat(frame_inner_width, cp437::double_horizontal), right_corner);
}

constexpr auto frame_side(std::uint8_t row) {
  return screen_text(move_to(frame_left, row), cp437::double_vertical,
                     repeat(frame_inner_width, ' '), cp437::double_vertical);
}

constexpr auto frame_top(std::uint8_t row) {
  return frame_edge(row, cp437::double_top_left, cp437::double_top_right);
}

constexpr auto frame_bottom(std::uint8_t row) {
  return frame_edge(row, cp437::double_bottom_left, cp437::double_bottom_right);
}

// A panel's shadow: one column right of the frame and one row below it, on the red page.
constexpr auto panel_shadow(std::uint8_t top) {
  constexpr std::uint8_t column = frame_right + 1;
  return screen_text(set_attribute(install_colour::shadow), move_to(column, top + 1), " ",
                     move_to(column, top + 2), " ", move_to(column, top + 3), " ",
                     move_to(frame_left + 2, top + 4),
                     repeat(frame_inner_width + 1, cp437::lower_half_block));
}

// The two framed panels of the title page, two rows inside each frame.
constexpr auto title_panel(std::uint8_t top, std::uint8_t attribute) {
  return screen_text(set_attribute(attribute), frame_top(top), frame_side(top + 1),
                     frame_side(top + 2), frame_bottom(top + 3), panel_shadow(top));
}

}  // namespace install_layout

// Shown once at start, on the blank screen that the installer's screen_init leaves.
// clang-format off
inline constexpr auto title_screen = [] {
  using namespace install_layout;
  using namespace install_colour;
  return screen_text(
      home, paint_rectangle(page, text_screen::columns, text_screen::rows),
      set_cursor_shape(CursorPreset::block), hide_cursor,

      title_panel(1, box),
      set_attribute(title), move_to(33, 2), "H U E T R A C E",
      move_to(20, 3), "Version 2.2", move_to(47, 3), "20/02/91",

      set_attribute(printers),
      move_to(10, 8), " IBM Colour Printer",
      move_to(10, 9), "       NEC",
      move_to(10, 10), " Fujitsu DL Printers",
      move_to(32, 8), "    JUKI",
      set_attribute(highlight), move_to(31, 9), "  Epson LQ printers ", set_attribute(printers),
      move_to(32, 10), " Mannesmann Tally",
      move_to(53, 8), " Data Products",
      move_to(53, 9), "    Facit",
      move_to(53, 10), "    Star",

      title_panel(19, lower_frame),
      set_attribute(box), move_to(18, 20), "IBM PERSONAL COMPUTER COLOUR PRINTING PROGRAM");
}();
// clang-format on

// Drawn before most messages; drawing it clears whatever message stood inside it.
inline constexpr auto message_box = [] {
  using namespace install_layout;
  return screen_text(set_attribute(install_colour::box), frame_top(13), frame_side(14),
                     frame_side(15), frame_side(16), frame_bottom(17));
}();

enum class MessageBeep : std::uint8_t {
  none,
  before,
  // Before the text, and again once CR, LF, LF have moved on to column 0 two rows further down.
  before_and_after,
};

// One message of the installer: where it stands, or straight after the message before it.
struct InstallMessage {
  CursorPosition at;
  bool straight_after_previous = false;
  std::uint8_t attribute = install_colour::box;
  MessageBeep beep = MessageBeep::none;
  std::span<const char> text;
};

template <std::size_t N>
constexpr std::span<const char> message_text(const char (&text)[N]) {
  return {text, N - 1};
}

// A message that goes on where the message before it ended, in the same attribute.
constexpr InstallMessage straight_after_previous(std::span<const char> text) {
  InstallMessage message;
  message.straight_after_previous = true;
  message.text = text;
  return message;
}

// A host that cannot draw the install screen (its standard output is not a terminal) prints the
// messages as lines of text instead. Each message is handed over as it is drawn; one shown
// straight after the message before it continues that message's line.
struct MessageLines {
  void (*show)(void* context, std::span<const char> text, bool same_line) = nullptr;
  void* context = nullptr;
};

void show_message(Pc& pc, ScreenWriter& writer, const MessageLines& lines,
                  const InstallMessage& message);

// Run before the installer ends, on every path: DOS goes on at the start of the bottom row, with
// the cursor shown and the row in normal colours whatever the title page painted there.
void exit_screen(Pc& pc, ScreenWriter& writer);

}  // namespace huetrace
