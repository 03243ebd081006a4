// SPDX-License-Identifier: MIT
// A small program for the terminal test: draws boxes, every colour, blinking text and code page
// 437 glyphs with the screen writer on the virtual PC, then shows each keystroke it reads until
// Esc. "h" hides the cursor and shows it again. With --keep its screen stays on the terminal.
#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string_view>
#include <variant>
#include <vector>

#include "host/terminal/terminal.h"
#include "pc/common/screen/screen_writer.h"
#include "platform/services.h"
#include "platform/virtual/machine.h"
#include "tests/host/terminal/terminal_demo/demo_screen.h"

namespace huetrace::terminal_demo {
namespace {

using namespace screen_code;
using host::ScreenAtEnd;
using host::Terminal;

struct DemoProgram {
  ScreenWriter writer;
  std::array<char, sizeof(ended_line) + 1> ended{};
};

using Bytes = std::vector<std::uint8_t>;

template <class... Parts>
void add(Bytes& to, const Parts&... parts) {
  const auto text = screen_text(parts...);
  to.insert(to.end(), text.bytes.begin(), text.bytes.end());
}

void add_box_row(Bytes& to, std::uint8_t left, std::uint8_t middle, std::uint8_t right) {
  add(to, left, repeat(78, middle), right);
}

Bytes demo_screen() {
  Bytes screen;
  add(screen, home, set_attribute(0x1F));
  add_box_row(screen, cp437::double_top_left, cp437::double_horizontal, cp437::double_top_right);
  add(screen, move_to(0, 1));
  add_box_row(screen, cp437::double_vertical, ' ', cp437::double_vertical);
  add(screen, move_to(0, 2));
  add_box_row(screen, cp437::double_bottom_left, cp437::double_horizontal,
              cp437::double_bottom_right);
  add(screen, move_to(title_column, title_row), set_attribute(0x1E), "Terminal check");
  for (std::uint8_t background = 0; background < 8; ++background) {
    add(screen, move_to(grid_left, static_cast<std::uint8_t>(grid_top + background)));
    for (std::uint8_t foreground = 0; foreground < 16; ++foreground) {
      add(screen, set_attribute(static_cast<std::uint8_t>(background << 4 | foreground)),
          static_cast<std::uint8_t>("0123456789ABCDEF"[foreground]));
    }
  }
  add(screen, move_to(blink_column, blink_row), set_attribute(blink_attribute), "Blinking");
  add(screen, set_attribute(0x07), move_to(glyph_column, frame_row));
  for (int byte = frame_first; byte <= frame_last; ++byte)
    screen.push_back(static_cast<std::uint8_t>(byte));
  add(screen, move_to(glyph_column, control_row));
  for (std::uint8_t byte = 0x01; byte < 0x20; ++byte)
    add(screen, repeat(1, byte));
  add(screen, std::uint8_t{0x7F});
  add(screen, move_to(2, key_row), "Last key:");
  add(screen, move_to(0, 24), set_attribute(0x70), "Esc ends, h hides the cursor");
  add(screen, move_to(cursor_column, cursor_row), set_cursor_shape(CursorPreset::block),
      show_cursor);
  return screen;
}

void show_keystroke(Pc& pc, ScreenWriter& writer, const Keystroke& key) {
  char line[32];
  std::snprintf(line, sizeof line, "scan %02X char %02X", key.scan_code, key.character);
  Bytes text;
  add(text, save_cursor, move_to(key_column, key_row), set_attribute(0x0E));
  text.insert(text.end(), line, line + std::string_view(line).size());
  add(text, restore_cursor);
  put_text(pc, writer, text);
}

int run(Terminal& terminal, bool keep) {
  MachineConfig config;
  config.clock = ClockKind::real_time;
  config.idle_tick_limit = std::nullopt;  // a person types
  Pc pc(config);
  terminal.attach(pc);
  DemoProgram& program = pc.start_program<DemoProgram>("");
  screen_init(pc, program.writer, WriterForm::utility);
  put_text(pc, program.writer, demo_screen());
  bool hidden = false;
  for (;;) {
    const Keystroke key = read_keystroke(pc);
    if (key.character == 0x1B)
      break;
    show_keystroke(pc, program.writer, key);
    if (key.character == 'h') {
      hidden = !hidden;
      put_text(pc, program.writer, hidden ? screen_text(hide_cursor) : screen_text(show_cursor));
    }
  }
  if (keep) {
    // As a program ends for DOS to carry on below its screen: the bottom row blank, the cursor
    // at its start.
    put_text(pc, program.writer,
             screen_text(move_to(0, 24), set_attribute(0x07), clear_to_row_end));
    cursor_to_bottom(pc, program.writer);
  }
  // Through DOS, as a program writes its parting line.
  std::copy(std::begin(ended_line), std::end(ended_line) - 1, program.ended.begin());
  program.ended[sizeof(ended_line) - 1] = '\n';
  write_file(pc, standard_output, far_address(pc, program.ended.data()),
             static_cast<std::uint16_t>(sizeof(ended_line)));
  terminal.finish(pc);
  return 0;
}

}  // namespace
}  // namespace huetrace::terminal_demo

int main(int argc, char** argv) {
  using namespace huetrace;
  using host::ScreenAtEnd;
  using host::Terminal;
  const bool keep = argc > 1 && std::string_view(argv[1]) == "--keep";
  auto opened = Terminal::open("terminal_demo", keep ? ScreenAtEnd::keep : ScreenAtEnd::restore);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 2;
  }
  return terminal_demo::run(**opened, keep);
}
