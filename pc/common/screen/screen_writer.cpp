// SPDX-License-Identifier: MIT
#include "pc/common/screen/screen_writer.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/services.h"

namespace huetrace {

namespace {

namespace video_mode {
inline constexpr std::uint8_t colour_text = 0x03;
inline constexpr std::uint8_t mono_text = 0x07;
}  // namespace video_mode

namespace attribute_bit {
inline constexpr std::uint8_t intensity = 0x08;
inline constexpr std::uint8_t blink = 0x80;
}  // namespace attribute_bit

// A monochrome adapter shows only intensity and blink reliably, so the utility form keeps those
// and makes everything else normal grey on black.
constexpr std::uint8_t monochrome_attribute(std::uint8_t attribute) {
  return static_cast<std::uint8_t>((attribute & (attribute_bit::intensity | attribute_bit::blink)) +
                                   text_screen::normal_attribute);
}

// The hardware cursor is hidden by putting it on the row below the screen.
constexpr CursorPosition off_screen{0, text_screen::rows};

void place_hardware_cursor(Pc& pc, CursorPosition at) {
  set_cursor_position(pc, 0, at.col, at.row);
}

// Every code that moves the writer's cursor calls this afterwards.
void follow_cursor(Pc& pc, const ScreenWriter& writer) {
  if (!writer.state.cursor_hidden)
    place_hardware_cursor(pc, writer.state.cursor);
}

void hide_cursor(Pc& pc, ScreenWriter& writer) {
  writer.state.cursor_hidden = true;
  place_hardware_cursor(pc, off_screen);
}

void show_cursor(Pc& pc, ScreenWriter& writer) {
  writer.state.cursor_hidden = false;
  place_hardware_cursor(pc, writer.state.cursor);
}

// The BIOS's teletype scrolls the screen up when it finds its cursor below the last row, where
// the hidden cursor sits, even for a bell; so the bell rings with the cursor on the screen.
void ring_bell(Pc& pc, const ScreenWriter& writer) {
  if (writer.state.cursor_hidden)
    place_hardware_cursor(pc, writer.state.cursor);
  teletype_output(pc, ascii::bell);
  if (writer.state.cursor_hidden)
    place_hardware_cursor(pc, off_screen);
}

void apply_cursor_shape(Pc& pc, ScreenWriter& writer, std::uint16_t shape) {
  writer.state.cursor_shape = shape;
  set_cursor_shape(pc, high_byte(shape), low_byte(shape));
}

// A CGA shows snow when its memory is written outside a retrace, so every store waits for the
// start of one, with interrupts off only from there to the store. All adapters get the same wait.
template <class Store>
void store_in_retrace(Pc& pc, const ScreenWriter& writer, Store store) {
  const auto status_port = static_cast<std::uint16_t>(writer.crt_port + display::crt_status_offset);
  while ((in_byte(pc, status_port) & display::crt_status_retrace) != 0) {
  }
  disable_interrupts(pc);
  while ((in_byte(pc, status_port) & display::crt_status_retrace) == 0) {
  }
  store();
  enable_interrupts(pc);
}

void store_cell(Pc& pc, const ScreenWriter& writer, std::uint16_t offset, std::uint8_t character,
                std::uint8_t attribute) {
  const FarPtr cell{offset, writer.video_segment};
  store_in_retrace(pc, writer, [&] {
    write_byte(pc, cell, character);
    write_byte(pc, cell.plus(1), attribute);
  });
}

void store_attribute(Pc& pc, const ScreenWriter& writer, CursorPosition at,
                     std::uint8_t attribute) {
  const FarPtr cell{static_cast<std::uint16_t>(cell_offset(at) + 1), writer.video_segment};
  store_in_retrace(pc, writer, [&] { write_byte(pc, cell, attribute); });
}

// Characters never wrap: at the last column the cursor stays, so further ones overwrite it.
void put_character(Pc& pc, ScreenWriter& writer, std::uint8_t character) {
  CursorPosition& cursor = writer.state.cursor;
  store_cell(pc, writer, cell_offset(cursor), character, writer.state.attribute);
  if (cursor.col != text_screen::last_column) {
    ++cursor.col;
    follow_cursor(pc, writer);
  }
}

// Rows top to top + count - 1, cut at the bottom row; nothing when top is below the screen or the
// count is 0.
bool rows_window(const ScreenWriter& writer, std::uint8_t top, std::uint8_t count,
                 TextWindow& window) {
  if (top > text_screen::last_row || count == 0)
    return false;
  const int bottom = std::min<int>(top + count - 1, text_screen::last_row);
  window = TextWindow{top, writer.state.window_left, static_cast<std::uint8_t>(bottom),
                      writer.state.window_right};
  return true;
}

void scroll_rows(Pc& pc, const ScreenWriter& writer, bool up, std::uint8_t top,
                 std::uint8_t count) {
  TextWindow window;
  if (rows_window(writer, top, count, window)) {
    scroll_window(pc, up, 1, text_screen::normal_attribute, window);
  }
}

void blank_window(Pc& pc, std::uint8_t attribute, TextWindow window) {
  scroll_window(pc, true, 0, attribute, window);
}

void clear_to_row_end(Pc& pc, const ScreenWriter& writer) {
  const CursorPosition at = writer.state.cursor;
  blank_window(pc, text_screen::normal_attribute,
               TextWindow{at.row, at.col, at.row, text_screen::last_column});
}

// The rest of the cursor's row and rows - 1 rows below it; 0 means every row below.
void clear_rows(Pc& pc, const ScreenWriter& writer, std::uint8_t rows) {
  clear_to_row_end(pc, writer);
  const int first = writer.state.cursor.row + 1;
  const int last = rows == 0
                       ? text_screen::last_row
                       : std::min<int>(writer.state.cursor.row + rows - 1, text_screen::last_row);
  if (first <= last) {
    blank_window(pc, text_screen::normal_attribute,
                 TextWindow{static_cast<std::uint8_t>(first), 0, static_cast<std::uint8_t>(last),
                            text_screen::last_column});
  }
}

void set_attribute(ScreenWriter& writer, std::uint8_t attribute) {
  const bool reduce = writer.form == WriterForm::utility && !writer.colour_display;
  writer.state.attribute = reduce ? monochrome_attribute(attribute) : attribute;
}

// A count of 0, or one past the row's end, means the rest of the row.
std::uint8_t count_to_row_end(std::uint8_t count, std::uint8_t col) {
  const auto room = static_cast<std::uint8_t>(text_screen::columns - col);
  return count == 0 || count > room ? room : count;
}

void repeat_character(Pc& pc, ScreenWriter& writer, std::uint8_t count, std::uint8_t character) {
  CursorPosition& cursor = writer.state.cursor;
  count = count_to_row_end(count, cursor.col);
  for (std::uint8_t i = 0; i < count; ++i) {
    store_cell(pc, writer,
               cell_offset(CursorPosition{static_cast<std::uint8_t>(cursor.col + i), cursor.row}),
               character, writer.state.attribute);
  }
  cursor.col =
      static_cast<std::uint8_t>(std::min<int>(cursor.col + count, text_screen::last_column));
  follow_cursor(pc, writer);
}

void line_feed(Pc& pc, ScreenWriter& writer) {
  if (writer.state.cursor.row == text_screen::last_row) {
    scroll_rows(pc, writer, true, 0, text_screen::rows);
  } else {
    ++writer.state.cursor.row;
  }
  follow_cursor(pc, writer);
}

void set_cursor_shape_code(Pc& pc, ScreenWriter& writer, std::uint8_t start, std::uint8_t end) {
  if (start == cursor_preset_marker) {
    const std::uint8_t bios_end = writer.bios_cursor_end_line;
    switch (static_cast<CursorPreset>(end)) {
      case CursorPreset::block:
        start = 0;
        break;
      case CursorPreset::half:
        start = bios_end / 2;
        break;
      default:  // every other preset value is the underline
        start = static_cast<std::uint8_t>(bios_end - 1);
        break;
    }
    end = bios_end;
  }
  apply_cursor_shape(pc, writer, make_word(start, end));
}

// The attribute goes on unreduced, so a rectangle can show what set_attribute would not.
void paint_rectangle(Pc& pc, const ScreenWriter& writer, std::uint8_t attribute, std::uint8_t width,
                     std::uint8_t height) {
  const CursorPosition from = writer.state.cursor;
  width = count_to_row_end(width, from.col);
  const auto rows_left = static_cast<std::uint8_t>(text_screen::rows - from.row);
  height = height == 0 || height > rows_left ? rows_left : height;
  for (std::uint8_t row = 0; row < height; ++row) {
    for (std::uint8_t col = 0; col < width; ++col) {
      store_attribute(pc, writer,
                      CursorPosition{static_cast<std::uint8_t>(from.col + col),
                                     static_cast<std::uint8_t>(from.row + row)},
                      attribute);
    }
  }
}

void save_screen(Pc& pc, ScreenWriter& writer) {
  for (std::uint16_t i = 0; i < writer.save_area.cells.size(); ++i) {
    writer.save_area.cells[i] = read_byte(pc, FarPtr{i, writer.video_segment});
  }
  writer.save_area.state = writer.state;
}

void restore_screen(Pc& pc, ScreenWriter& writer) {
  hide_cursor(pc, writer);
  const auto& cells = writer.save_area.cells;
  for (std::uint16_t i = 0; i < cells.size(); i += 2) {
    store_cell(pc, writer, i, cells[i], cells[i + 1]);
  }
  writer.state = writer.save_area.state;
  apply_cursor_shape(pc, writer, writer.state.cursor_shape);
  follow_cursor(pc, writer);
}

void move_cursor(Pc& pc, ScreenWriter& writer, CursorPosition to) {
  writer.state.cursor = to;
  follow_cursor(pc, writer);
}

void save_cursor(ScreenWriter& writer) {
  writer.state.saved_cursor = writer.state.cursor;
  writer.state.saved_cursor_hidden = writer.state.cursor_hidden;
}

void restore_cursor(Pc& pc, ScreenWriter& writer) {
  writer.state.cursor = writer.state.saved_cursor;
  if (writer.state.saved_cursor_hidden) {
    hide_cursor(pc, writer);
  } else {
    show_cursor(pc, writer);
  }
}

// A window of at least two columns, within the row.
void set_window(ScreenWriter& writer, std::uint8_t left, std::uint8_t right) {
  if (right <= text_screen::last_column && left < right) {
    writer.state.window_left = left;
    writer.state.window_right = right;
  }
}

void blank_rows(Pc& pc, const ScreenWriter& writer, std::uint8_t top, std::uint8_t count) {
  const std::uint8_t attribute =
      writer.form == WriterForm::installer ? text_screen::normal_attribute : writer.state.attribute;
  TextWindow window;
  if (rows_window(writer, top, count, window))
    blank_window(pc, attribute, window);
}

// What a code does with the argument bytes that follow it.
using Arguments = std::span<const std::uint8_t>;
struct CodeAction {
  std::uint8_t arguments = 0;
  void (*run)(Pc&, ScreenWriter&, Arguments) = nullptr;
};

// Every code's action, in the place of its value.
constexpr std::array<CodeAction, first_character> code_actions = [] {
  std::array<CodeAction, first_character> actions{};
  auto on = [&actions](ScreenCode code, std::uint8_t arguments,
                       void (*run)(Pc&, ScreenWriter&, Arguments)) {
    actions[static_cast<std::uint8_t>(code)] = CodeAction{arguments, run};
  };
  using Writer = ScreenWriter;
  on(ScreenCode::scroll_up, 2,
     [](Pc& pc, Writer& writer, Arguments a) { scroll_rows(pc, writer, true, a[0], a[1]); });
  on(ScreenCode::scroll_down, 2,
     [](Pc& pc, Writer& writer, Arguments a) { scroll_rows(pc, writer, false, a[0], a[1]); });
  on(ScreenCode::clear_to_row_end, 0,
     [](Pc& pc, Writer& writer, Arguments) { clear_to_row_end(pc, writer); });
  on(ScreenCode::clear_rows, 1,
     [](Pc& pc, Writer& writer, Arguments a) { clear_rows(pc, writer, a[0]); });
  on(ScreenCode::set_attribute, 1,
     [](Pc&, Writer& writer, Arguments a) { set_attribute(writer, a[0]); });
  on(ScreenCode::repeat, 2,
     [](Pc& pc, Writer& writer, Arguments a) { repeat_character(pc, writer, a[0], a[1]); });
  on(ScreenCode::bell, 0, [](Pc& pc, Writer& writer, Arguments) { ring_bell(pc, writer); });
  const auto left = [](Pc& pc, Writer& writer, Arguments) {
    const CursorPosition at = writer.state.cursor;
    move_cursor(pc, writer, {static_cast<std::uint8_t>(at.col > 0 ? at.col - 1 : 0), at.row});
  };
  on(ScreenCode::backspace, 0, left);
  on(ScreenCode::left, 0, left);
  on(ScreenCode::tab, 0, [](Pc& pc, Writer& writer, Arguments) {
    const CursorPosition at = writer.state.cursor;
    move_cursor(pc, writer,
                {std::min<std::uint8_t>((at.col + 8) & ~7, text_screen::last_column), at.row});
  });
  on(ScreenCode::line_feed, 0, [](Pc& pc, Writer& writer, Arguments) { line_feed(pc, writer); });
  on(ScreenCode::move_to, 2, [](Pc& pc, Writer& writer, Arguments a) {
    move_cursor(pc, writer,
                {std::min(a[0], text_screen::last_column), std::min(a[1], text_screen::last_row)});
  });
  on(ScreenCode::home, 0, [](Pc& pc, Writer& writer, Arguments) { move_cursor(pc, writer, {}); });
  on(ScreenCode::carriage_return, 0, [](Pc& pc, Writer& writer, Arguments) {
    move_cursor(pc, writer, {0, writer.state.cursor.row});
  });
  on(ScreenCode::save_cursor, 0, [](Pc&, Writer& writer, Arguments) { save_cursor(writer); });
  on(ScreenCode::restore_cursor, 0,
     [](Pc& pc, Writer& writer, Arguments) { restore_cursor(pc, writer); });
  on(ScreenCode::hide_cursor, 0,
     [](Pc& pc, Writer& writer, Arguments) { hide_cursor(pc, writer); });
  on(ScreenCode::show_cursor, 0,
     [](Pc& pc, Writer& writer, Arguments) { show_cursor(pc, writer); });
  on(ScreenCode::up, 0, [](Pc& pc, Writer& writer, Arguments) {
    const CursorPosition at = writer.state.cursor;
    move_cursor(pc, writer, {at.col, static_cast<std::uint8_t>(at.row > 0 ? at.row - 1 : 0)});
  });
  on(ScreenCode::down, 0, [](Pc& pc, Writer& writer, Arguments) {
    const CursorPosition at = writer.state.cursor;
    move_cursor(pc, writer, {at.col, std::min<std::uint8_t>(at.row + 1, text_screen::last_row)});
  });
  on(ScreenCode::right, 0, [](Pc& pc, Writer& writer, Arguments) {
    const CursorPosition at = writer.state.cursor;
    move_cursor(pc, writer, {std::min<std::uint8_t>(at.col + 1, text_screen::last_column), at.row});
  });
  on(ScreenCode::set_cursor_shape, 2,
     [](Pc& pc, Writer& writer, Arguments a) { set_cursor_shape_code(pc, writer, a[0], a[1]); });
  on(ScreenCode::paint_rectangle, 3,
     [](Pc& pc, Writer& writer, Arguments a) { paint_rectangle(pc, writer, a[0], a[1], a[2]); });
  on(ScreenCode::set_window, 2,
     [](Pc&, Writer& writer, Arguments a) { set_window(writer, a[0], a[1]); });
  on(ScreenCode::blank_rows, 2,
     [](Pc& pc, Writer& writer, Arguments a) { blank_rows(pc, writer, a[0], a[1]); });
  on(ScreenCode::save_screen, 0,
     [](Pc& pc, Writer& writer, Arguments) { save_screen(pc, writer); });
  on(ScreenCode::restore_screen, 0,
     [](Pc& pc, Writer& writer, Arguments) { restore_screen(pc, writer); });
  return actions;
}();

// Every code but `end` does something.
static_assert([] {
  for (std::size_t code = 1; code < code_actions.size(); ++code) {
    if (code_actions[code].run == nullptr)
      return false;
  }
  return true;
}());

}  // namespace

void screen_init(Pc& pc, ScreenWriter& writer, WriterForm form) {
  writer.form = form;
  writer.crt_port = read_word(pc, bios_data::crt_controller_port);
  const std::uint16_t shape = read_word(pc, bios_data::cursor_shape);
  writer.state.cursor_shape = shape;
  writer.bios_cursor_end_line = low_byte(shape);

  const bool monochrome = equipment::is_monochrome(equipment_list(pc));
  writer.video_segment = monochrome ? display::mono_text_segment : display::colour_text_segment;
  writer.colour_display = !monochrome;
  if (form == WriterForm::installer) {
    set_video_mode(pc, video_mode::colour_text);  // also blanks the screen
  } else {
    const std::uint8_t wanted = monochrome ? video_mode::mono_text : video_mode::colour_text;
    if (read_byte(pc, bios_data::video_mode) != wanted)
      set_video_mode(pc, wanted);
  }

  writer.state.attribute = text_screen::normal_attribute;
  writer.state.saved_cursor = CursorPosition{};
  writer.state.window_left = 0;
  writer.state.window_right = text_screen::last_column;
  hide_cursor(pc, writer);
  writer.state.cursor = CursorPosition{};
}

CursorPosition put_text(Pc& pc, ScreenWriter& writer, std::span<const std::uint8_t> text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::uint8_t byte = text[at++];
    if (byte >= first_character) {
      put_character(pc, writer, byte);
      continue;
    }
    if (static_cast<ScreenCode>(byte) == ScreenCode::end)
      break;
    const CodeAction& action = code_actions[byte];
    if (text.size() - at < action.arguments)
      break;  // a code cut off by the text's end is not run
    action.run(pc, writer, text.subspan(at, action.arguments));
    at += action.arguments;
  }
  return writer.state.cursor;
}

void cursor_to_bottom(Pc& pc, ScreenWriter& writer) {
  writer.state.cursor = CursorPosition{0, text_screen::last_row};
  show_cursor(pc, writer);
}

}  // namespace huetrace
