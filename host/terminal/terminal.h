// SPDX-License-Identifier: MIT
// The terminal a full-screen program runs in: it mirrors the virtual PC's text screen (code page
// 437 glyphs, colours, blink, the hardware cursor) and types the terminal's keys into the BIOS
// keyboard buffer.
//
// The screen is drawn whenever the program pauses: at every wait for input, every bell and at the
// end. Only cells that changed are drawn again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/expected/expected.h"
#include "host/terminal/terminal_frame.h"

typedef struct screen SCREEN;  // curses' handle, as <curses.h> declares it

namespace huetrace {
class Pc;
}  // namespace huetrace

namespace huetrace::host {

struct ColourPlan;

enum class ScreenAtEnd {
  restore,  // the terminal shows again what it showed before the program
  keep,     // the program's last screen stays, and the shell carries on at its cursor
};

class Terminal {
 public:
  // The terminal on standard input and output, in full-screen mode; or, when it cannot be one
  // (not a terminal, smaller than 80x25, a type terminfo does not know), one line saying what
  // `program` needs.
  static Expected<std::unique_ptr<Terminal>> open(std::string_view program, ScreenAtEnd at_end);
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  // Leaves full-screen mode if finish() has not (an exception on its way out, for one).
  ~Terminal();

  // Draws at every wait for input and every bell of `pc`, and holds what the program writes to
  // standard output until finish(), so it shows below the screen, not across it.
  void attach(Pc& pc);
  // Reads the keys typed so far into the keyboard buffer and draws what changed.
  void present(Pc& pc);
  // Draws the last screen, leaves full-screen mode as `at_end` says and writes the held output.
  void finish(Pc& pc);

 private:
  Terminal(SCREEN* screen, ScreenAtEnd at_end);
  void read_keys(Pc& pc);
  void draw(const TextFrame& frame);
  void draw_cell(const TextFrame& frame, int column, int row);
  // Shows or hides the cursor; gives the sequence that sets its shape, to be written after the
  // screen is refreshed.
  std::string show_cursor(const TextFrame& frame);
  void end_full_screen(const TextFrame& last_frame);
  std::string look_sequence(std::uint8_t attribute) const;
  void leave_frame_on_terminal(const TextFrame& frame);
  void write_held_output();

  SCREEN* screen_;
  ScreenAtEnd at_end_;
  std::unique_ptr<ColourPlan> colours_;
  const char* cursor_style_ = nullptr;  // terminfo's Ss, where the terminal has it
  bool linux_console_ = false;          // which sets its cursor size its own way
  bool active_ = true;
  bool redraw_all_ = true;  // at start and after the terminal was resized
  bool too_small_ = false;
  bool cursor_shown_ = false;
  CursorShape shown_cursor_shape_ = CursorShape::underline;
  TextFrame shown_;
  std::vector<std::uint8_t> held_output_;
};

}  // namespace huetrace::host
