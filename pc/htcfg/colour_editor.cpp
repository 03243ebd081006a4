// SPDX-License-Identifier: MIT
#include "pc/htcfg/colour_editor.h"

#include <array>
#include <span>

#include "pc/common/screen/screen_text.h"
#include "pc/common/settings/settings_block.h"
#include "pc/htcfg/console.h"
#include "pc/htcfg/dispatch.h"
#include "pc/htcfg/main_screen.h"
#include "pc/htcfg/screen_line.h"

namespace huetrace {
namespace {

using namespace screen_code;

constexpr std::uint8_t first_ink_row = 8;
constexpr std::uint8_t screen_column = 36;
// Where each ink column starts, by ink_column.
constexpr std::array<std::uint8_t, 3> ink_column_start = {46, 56, 66};

constexpr std::uint16_t last_row = 7;
constexpr std::uint16_t last_cga_row = 3;
constexpr std::uint16_t last_column = ink_column::ega;

constexpr std::uint8_t full_block = 0xDB;
constexpr std::uint8_t ink_name_width = 7;
constexpr const char* unknown_ink = "???????";  // a code from a file that names no ink

std::span<InkCode> inks_of(SettingsBlock& block, std::uint16_t column) {
  switch (column) {
    case ink_column::text:
      return block.text_inks;
    case ink_column::cga:
      return block.cga_inks;
    default:
      return block.ega_inks;
  }
}

// The colour i of row i: its digit and a block in that colour, then the arrow to its inks.
void add_screen_colour(ScreenLine& line, std::uint8_t colour) {
  line.add(move_to(screen_column, static_cast<std::uint8_t>(first_ink_row + colour)))
      .add(set_attribute(attribute::item))
      .add_character(static_cast<std::uint8_t>('0' + colour))
      .add(" ")
      .add(set_attribute(colour))
      .add_character(full_block)
      .add(set_attribute(attribute::normal))
      .add(" ->");
}

void add_ink_name(ScreenLine& line, InkCode code) {
  if (code >= ink::count) {
    line.add(unknown_ink);
    return;
  }
  const char* name = ink_names[code];
  std::uint8_t length = 0;
  while (name[length] != '\0')
    ++length;
  line.add(name);
  for (; length < ink_name_width; ++length)
    line.add(" ");
}

void draw_ink_column(Pc& pc, HtcfgState& htcfg, std::uint16_t column, std::uint16_t cursor_row) {
  const std::span<InkCode> inks = inks_of(htcfg.work_block, column);
  for (std::uint8_t row = 0; row < inks.size(); ++row) {
    ScreenLine line;
    if (column == ink_column::text)
      add_screen_colour(line, row);
    const bool under_cursor = row == cursor_row;
    line.add(move_to(ink_column_start[column], static_cast<std::uint8_t>(first_ink_row + row)))
        .add(set_attribute(under_cursor ? attribute::highlighted : attribute::item));
    add_ink_name(line, inks[row]);
    if (under_cursor)
      line.add(set_attribute(attribute::item));
    put(pc, htcfg, line);
  }
}

// After the cursor may have changed columns, the two columns it is not in, in this order.
constexpr std::array<std::array<std::uint16_t, 2>, 3> other_columns = {{
    {ink_column::cga, ink_column::ega},
    {ink_column::text, ink_column::ega},
    {ink_column::cga, ink_column::text},
}};

// Moves the cursor for a cursor key; gives whether the key may have taken it to another column.
// The Cga column has rows 0 to 3 only, so Left and Right pass over it from the rows below.
bool move_cursor(std::uint16_t& column, std::uint16_t& row, KeyCode key) {
  switch (key) {
    case key::up:
      row = row == 0 ? last_row : static_cast<std::uint16_t>(row - 1);
      if (column == ink_column::cga && row == last_row)
        row = last_cga_row;
      return false;
    case key::down:
      ++row;
      if (column == ink_column::cga && row > last_cga_row)
        row = 0;
      if (row > last_row)
        row = 0;
      return false;
    case key::left:
      column = column == 0 ? last_column : static_cast<std::uint16_t>(column - 1);
      if (column == ink_column::cga && row > last_cga_row)
        column = ink_column::text;
      return true;
    case key::right:
      column = column == last_column ? 0 : static_cast<std::uint16_t>(column + 1);
      if (column == ink_column::cga && row > last_cga_row)
        column = ink_column::ega;
      return true;
    case key::home:
      column = ink_column::text;
      row = 0;
      return true;
    case key::end:
      column = ink_column::ega;
      row = last_row;
      return true;
    case key::page_up:
      row = 0;
      return true;
    case key::page_down:
      row = column == ink_column::cga ? last_cga_row : last_row;
      return true;
    default:
      return false;
  }
}

}  // namespace

void draw_text_column(Pc& pc, HtcfgState& htcfg, std::uint16_t cursor_row) {
  draw_ink_column(pc, htcfg, ink_column::text, cursor_row);
}
void draw_cga_column(Pc& pc, HtcfgState& htcfg, std::uint16_t cursor_row) {
  draw_ink_column(pc, htcfg, ink_column::cga, cursor_row);
}
void draw_ega_column(Pc& pc, HtcfgState& htcfg, std::uint16_t cursor_row) {
  draw_ink_column(pc, htcfg, ink_column::ega, cursor_row);
}

void adjust_ink(HtcfgState& htcfg, std::uint16_t column, std::uint16_t row, bool raise) {
  // Marked changed also when the entry is at White or Black and stays.
  htcfg.unsaved_changes = flag_set;
  InkCode& entry = inks_of(htcfg.work_block, column)[row];
  if (raise && entry < ink::white)
    ++entry;
  if (!raise && entry > ink::black)
    --entry;
}

void colour_editor(Pc& pc, HtcfgState& htcfg) {
  paint_key_label(pc, htcfg, FunctionKey::f2, true);
  bool column_changed = false;
  for (;;) {
    draw_ink_column(pc, htcfg, htcfg.edit_column, htcfg.edit_row);
    if (column_changed) {
      for (std::uint16_t other : other_columns[htcfg.edit_column])
        draw_ink_column(pc, htcfg, other, no_ink_cursor);
    }
    column_changed = false;
    const KeyCode key = read_key(pc);
    if (key == key::escape)
      break;
    if (key == key::plus || key == key::minus) {
      adjust_ink(htcfg, htcfg.edit_column, htcfg.edit_row, key == key::plus);
    } else if (run_command_key(pc, htcfg, key)) {
      // A command may repaint every key label, F2's included.
      paint_key_label(pc, htcfg, FunctionKey::f2, true);
    } else {
      column_changed = move_cursor(htcfg.edit_column, htcfg.edit_row, key);
    }
  }
  draw_text_column(pc, htcfg, no_ink_cursor);
  draw_cga_column(pc, htcfg, no_ink_cursor);
  draw_ega_column(pc, htcfg, no_ink_cursor);
  paint_key_label(pc, htcfg, FunctionKey::f2, false);
}

}  // namespace huetrace
