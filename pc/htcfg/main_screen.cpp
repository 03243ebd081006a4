// SPDX-License-Identifier: MIT
#include "pc/htcfg/main_screen.h"

#include <array>

#include "pc/common/screen/screen_text.h"
#include "pc/common/screen/screen_writer.h"
#include "pc/htcfg/colour_editor.h"
#include "pc/htcfg/option_panel.h"
#include "pc/htcfg/screen_line.h"

namespace huetrace {
namespace {

using namespace screen_code;

// --- Title page ---------------------------------------------------------------------------------

namespace title_page_look {
inline constexpr std::uint8_t background = 0x47;  // light grey on red
inline constexpr std::uint8_t box = 0x17;         // light grey on blue
inline constexpr std::uint8_t shadow = 0x04;      // red on black
inline constexpr std::uint8_t printer = 0x4E;     // yellow on red
inline constexpr std::uint8_t featured = 0x8A;    // blinking light green on black
}  // namespace title_page_look

// clang-format off
// A framed box from column 10 to 70, four rows from `top`, with its shadow to the right and below.
constexpr auto title_box(std::uint8_t top) {
  return screen_text(
      set_attribute(title_page_look::box),
      move_to(10, top),     cp437::double_top_left,    repeat(59, cp437::double_horizontal), cp437::double_top_right,
      move_to(10, top + 1), cp437::double_vertical,    repeat(59, ' '),                      cp437::double_vertical,
      move_to(10, top + 2), cp437::double_vertical,    repeat(59, ' '),                      cp437::double_vertical,
      move_to(10, top + 3), cp437::double_bottom_left, repeat(59, cp437::double_horizontal), cp437::double_bottom_right,
      set_attribute(title_page_look::shadow),
      move_to(71, top + 1), " ",
      move_to(71, top + 2), " ",
      move_to(71, top + 3), " ",
      move_to(12, top + 4), repeat(60, cp437::lower_half_block));
}

constexpr auto title_page = screen_text(
    home, paint_rectangle(title_page_look::background, 0, 0),
    title_box(1),
    title_box(19),
    set_attribute(attribute::title),
    move_to(33, 2), "H U E T R A C E",
    move_to(20, 3), "Version 2.1",
    move_to(52, 3), "14/01/91",
    set_attribute(title_page_look::printer),
    move_to(10, 8), "IBM Colour Printer",
    move_to(10, 9), "C-Itoh",
    move_to(10, 10), "Fujitsu DL Printers",
    move_to(32, 8), "Juki",
    set_attribute(title_page_look::featured),
    move_to(31, 9), " Epson LQ printers ",
    set_attribute(title_page_look::printer),
    move_to(32, 10), "Mannesman Tally",
    move_to(53, 8), "Star",
    move_to(53, 9), "Data Products",
    move_to(53, 10), "NEC",
    set_attribute(title_page_look::box),
    move_to(18, 20), "IBM PERSONAL COMPUTER COLOUR PRINTING PROGRAM");

// --- Main screen --------------------------------------------------------------------------------

constexpr auto program_title = screen_text(
    set_attribute(attribute::title),
    move_to(7, 1), "  HTCFG - HUETRACE CONFIG",
    move_to(7, 2), "    Version 2.1",                  move_to(42, 2), "Date  14/01/91");

constexpr auto ink_heading = screen_text(
    move_to(36, 6), set_attribute(attribute::ink_heading), "Screen    Text      Cga       Ega");

constexpr auto file_labels = screen_text(
    set_attribute(attribute::item),
    move_to(48, 19), "Input file  - ",
    move_to(48, 20), "Output file - ");

constexpr auto hint_line = screen_text(
    move_to(12, 23), set_attribute(attribute::hint),
    " ESC = Exit, + - to toggle selections, Cursor to move ");
// clang-format on

constexpr std::uint8_t opening_boxes = 11;

// --- Message line and key labels ----------------------------------------------------------------

constexpr std::uint8_t message_column = 49;
constexpr std::uint8_t message_row = 21;
constexpr std::uint8_t message_width = 24;

struct FunctionKeyPlace {
  std::uint8_t column;
  std::uint8_t row;
  const char* text;
};

// By FunctionKey.
constexpr std::array<FunctionKeyPlace, 6> key_labels = {{
    {6, 19, "<F1> Get Help   "},
    {24, 19, "<F2>  Edit Colour"},
    {6, 20, "<F5> Load file "},
    {24, 20, "<F6>  Save file "},
    {6, 21, "<F9> Set Defaults "},
    {24, 21, "<F10> Update H.TRACE"},
}};

constexpr std::array<FunctionKey, 6> all_function_keys = {FunctionKey::f1, FunctionKey::f2,
                                                          FunctionKey::f5, FunctionKey::f6,
                                                          FunctionKey::f9, FunctionKey::f10};

// The option lines in the order the panels are painted.
constexpr std::array<std::uint8_t, option_count> option_paint_order = {0, 1, 2, 3, 4, 8, 5, 6, 7};

}  // namespace

void put(Pc& pc, HtcfgState& htcfg, std::span<const std::uint8_t> text) {
  put_text(pc, htcfg.writer, text);
}

void draw_box(Pc& pc, HtcfgState& htcfg, std::uint8_t column, std::uint8_t row,
              std::uint8_t inner_width, std::uint8_t height, std::uint8_t separator_a,
              std::uint8_t separator_b, const char* title) {
  // A run that would pass column 79 is cut there by the writer, and the right-hand character
  // then lands on column 79.
  const auto box_row = [&](int at, std::uint8_t left_end, std::uint8_t fill,
                           std::uint8_t right_end) {
    ScreenLine line;
    line.add(move_to(column, static_cast<std::uint8_t>(at))).add_character(left_end);
    if (inner_width > 0)
      line.add(repeat(inner_width, fill));
    put(pc, htcfg, line.add_character(right_end));
  };
  box_row(row, cp437::double_top_left, cp437::double_horizontal, cp437::double_top_right);
  for (int i = 0; i <= height - 3; ++i) {
    const bool separator = i >= 1 && (i + 1 == separator_a || i + 1 == separator_b);
    if (separator) {
      box_row(row + 1 + i, cp437::double_tee_left, cp437::double_horizontal,
              cp437::double_tee_right);
    } else {
      box_row(row + 1 + i, cp437::double_vertical, ' ', cp437::double_vertical);
    }
  }
  box_row(row + height - 1, cp437::double_bottom_left, cp437::double_horizontal,
          cp437::double_bottom_right);
  if (title != nullptr) {
    put(pc, htcfg,
        ScreenLine()
            .add(set_attribute(attribute::normal))
            .add(move_to(static_cast<std::uint8_t>(column + 2), row))
            .add(title));
  }
}

void show_message(Pc& pc, HtcfgState& htcfg, const char* text) {
  put(pc, htcfg,
      ScreenLine()
          .add(move_to(message_column, message_row))
          .add(set_attribute(attribute::message))
          .add(text));
}

void clear_message(Pc& pc, HtcfgState& htcfg) {
  put(pc, htcfg,
      screen_text(move_to(message_column, message_row), set_attribute(attribute::item),
                  repeat(message_width, ' ')));
}

void paint_key_label(Pc& pc, HtcfgState& htcfg, FunctionKey label, bool highlighted) {
  const FunctionKeyPlace& place = key_labels[static_cast<std::uint8_t>(label)];
  put(pc, htcfg,
      ScreenLine()
          .add(move_to(place.column, place.row))
          .add(set_attribute(highlighted ? attribute::highlighted : attribute::item))
          .add(place.text));
}

void repaint_panels(Pc& pc, HtcfgState& htcfg) {
  draw_text_column(pc, htcfg, no_ink_cursor);
  draw_cga_column(pc, htcfg, no_ink_cursor);
  draw_ega_column(pc, htcfg, no_ink_cursor);
  for (std::uint8_t option : option_paint_order)
    paint_option(pc, htcfg, option, false);
  for (FunctionKey label : all_function_keys)
    paint_key_label(pc, htcfg, label, false);
}

void draw_title_page(Pc& pc, HtcfgState& htcfg) {
  put(pc, htcfg, title_page);
}

void draw_main_screen(Pc& pc, HtcfgState& htcfg) {
  put(pc, htcfg, set_attribute(attribute::frame));
  for (std::uint8_t k = 1; k <= opening_boxes; ++k) {
    draw_box(pc, htcfg, static_cast<std::uint8_t>(12 - k), static_cast<std::uint8_t>(12 - k),
             static_cast<std::uint8_t>(56 + 2 * k), static_cast<std::uint8_t>(1 + 2 * k), 0, 0);
  }
  draw_box(pc, htcfg, 0, 0, 80, 25, 3, 3, "");
  put(pc, htcfg, program_title);

  put(pc, htcfg, set_attribute(attribute::inner_box));
  draw_box(pc, htcfg, 34, 5, 40, 12, 2, 2, " Screen to Ink mapping ");
  put(pc, htcfg, ink_heading);
  put(pc, htcfg, set_attribute(attribute::inner_box));
  draw_box(pc, htcfg, 4, 5, 22, 12, 0, 0, " Options ");
  put(pc, htcfg, set_attribute(attribute::inner_box));
  draw_box(pc, htcfg, 4, 18, 39, 5, 0, 0, " Function Keys ");
  put(pc, htcfg, set_attribute(attribute::inner_box));
  draw_box(pc, htcfg, 46, 18, 28, 5, 0, 0, " User msgs ");
  put(pc, htcfg, file_labels);
  put(pc, htcfg, hint_line);
  repaint_panels(pc, htcfg);
}

void clear_screen_for_exit(Pc& pc, HtcfgState& htcfg) {
  put(pc, htcfg, screen_text(home, clear_rows(text_screen::rows)));
  cursor_to_bottom(pc, htcfg.writer);
}

}  // namespace huetrace
