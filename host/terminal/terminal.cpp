// SPDX-License-Identifier: MIT
#include "host/terminal/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/printer/cp437.h"
#include "host/terminal/private/terminal_check.h"
#include "host/terminal/private/terminal_keys.h"
#include "platform/ascii.h"
#include "platform/virtual/machine.h"

// Last: curses defines macros (scroll, ...) that would rename the project's own names.
#include <ncursesw/curses.h>

namespace huetrace::host {

namespace {

// How long curses waits after an Escape for the rest of a key's sequence; Alt+key arrives at once.
constexpr int escape_delay_ms = 25;

// Glyphs beyond ASCII need a UTF-8 locale; a terminal started with none set still shows UTF-8.
void use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A terminfo string capability, or nothing where the terminal lacks it.
const char* capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') {
    return nullptr;
  }
  return value;
}

void append_utf8(std::string& to, char32_t c) {
  if (c < 0x80) {
    to += static_cast<char>(c);
  } else if (c < 0x800) {
    to += static_cast<char>(0xC0 | c >> 6);
    to += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    to += static_cast<char>(0xE0 | c >> 12);
    to += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    to += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The rest of an escape sequence after its introducer ("[" or "O"); false when nothing follows.
bool skip_unknown_sequence(wint_t introducer) {
  wint_t c = 0;
  if (get_wch(&c) != OK)
    return false;
  if (introducer == 'O')
    return true;  // one character follows SS3
  // Control sequences end with a byte from "@" to "~".
  while (c < 0x40 || c > 0x7E) {
    if (get_wch(&c) != OK)
      break;
  }
  return true;
}

// Home and End as terminals other than the one described send them.
void define_other_home_and_end_keys() {
  struct Sequence {
    const char* text;
    int key;
  };
  static constexpr Sequence sequences[] = {
      {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
      {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},  {"\033OF", KEY_END},
  };
  for (const Sequence& sequence : sequences) {
    if (key_defined(sequence.text) == 0)
      define_key(sequence.text, sequence.key);
  }
}

// PC colour numbers have blue in bit 0 and red in bit 2; curses' have them the other way round.
constexpr short curses_colour(std::uint8_t pc_colour) {
  return static_cast<short>((pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2 |
                            (pc_colour & 8));
}

// A cell's look in the terminal's terms.
struct CursesLook {
  short foreground = COLOR_WHITE;
  short background = COLOR_BLACK;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
};

}  // namespace

// How the PC's colours map onto what the terminal has.
struct ColourPlan {
  enum class Mode { sixteen, eight_and_bold, none } mode = Mode::none;
  // Pair 0 is the terminal's own default colours. Where the terminal has pairs enough, every
  // combination gets one of the others; where it has just one for each (the console's 64), pair
  // 0 serves light grey on black, which such a terminal's default is taken to be.
  bool pair_zero_used = false;

  short foregrounds() const { return mode == Mode::sixteen ? 16 : 8; }
  short pair(const CursesLook& look) const {
    if (mode == Mode::none)
      return 0;
    if (pair_zero_used) {
      return static_cast<short>(look.background * foregrounds() + (look.foreground ^ COLOR_WHITE));
    }
    return static_cast<short>(1 + look.background * foregrounds() + look.foreground);
  }

  CursesLook look(std::uint8_t attribute) const {
    const CellColours colours = cell_colours(attribute);
    const short foreground = curses_colour(colours.foreground);
    CursesLook look;
    look.blink = colours.blink;
    switch (mode) {
      case Mode::sixteen:
        look.foreground = foreground;
        look.background = curses_colour(colours.background);
        break;
      case Mode::eight_and_bold:
        look.foreground = static_cast<short>(foreground & 7);
        look.background = curses_colour(colours.background);
        look.bold = foreground >= 8;
        break;
      case Mode::none:
        look.bold = foreground >= 8;
        look.reverse = colours.background != 0;
        break;
    }
    return look;
  }

  void define_pairs() const {
    if (mode == Mode::none)
      return;
    for (short background = 0; background < 8; ++background) {
      for (short foreground = 0; foreground < foregrounds(); ++foreground) {
        const short number = pair(CursesLook{foreground, background});
        if (number != 0)
          init_pair(number, foreground, background);
      }
    }
  }
};

Expected<std::unique_ptr<Terminal>> Terminal::open(std::string_view program, ScreenAtEnd at_end) {
  const auto checked = check_full_screen_terminal(program, STDIN_FILENO, STDOUT_FILENO);
  if (!checked)
    return Unexpected(checked.error());
  use_utf8_locale();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr || capability("cup") == nullptr) {
    if (screen != nullptr) {
      endwin();
      delscreen(screen);
    }
    const char* type = std::getenv("TERM");
    return Unexpected(std::string(program) +
                      ": needs a terminal type that terminfo describes, with cursor " +
                      "addressing (TERM=" + (type != nullptr ? type : "") + ")");
  }
  return std::unique_ptr<Terminal>(new Terminal(screen, at_end));
}

Terminal::Terminal(SCREEN* screen, ScreenAtEnd at_end)
    : screen_(screen), at_end_(at_end), colours_(std::make_unique<ColourPlan>()) {
  // Raw: Ctrl+C and the other control keys are keys for the PC program, as on a PC.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(escape_delay_ms);
  define_other_home_and_end_keys();
  curs_set(0);
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS > 16 * 8) {
      colours_->mode = ColourPlan::Mode::sixteen;
    } else if (COLOR_PAIRS >= 8 * 8) {
      colours_->mode = ColourPlan::Mode::eight_and_bold;
      colours_->pair_zero_used = COLOR_PAIRS == 8 * 8;
      if (colours_->pair_zero_used)
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
    colours_->define_pairs();
  }
  cursor_style_ = capability("Ss");
  linux_console_ = std::strncmp(termname(), "linux", 5) == 0;
}

Terminal::~Terminal() {
  end_full_screen(shown_);
  write_held_output();
}

void Terminal::attach(Pc& pc) {
  pc.add_wait_hook([this](Pc& waiting) { present(waiting); });
  pc.on_bell([this, &pc] {
    present(pc);
    beep();
  });
  pc.on_standard_output([this](std::span<const std::uint8_t> bytes) {
    held_output_.insert(held_output_.end(), bytes.begin(), bytes.end());
  });
}

void Terminal::present(Pc& pc) {
  if (!active_)
    return;
  read_keys(pc);
  draw(capture_text_frame(pc));
}

void Terminal::finish(Pc& pc) {
  present(pc);
  // The screen as the program left it, also when the terminal was too small to show it.
  end_full_screen(capture_text_frame(pc));
  write_held_output();
}

void Terminal::read_keys(Pc& pc) {
  wint_t input = 0;
  int status = 0;
  while ((status = get_wch(&input)) != ERR) {
    if (status == KEY_CODE_YES) {
      if (input == KEY_RESIZE) {
        redraw_all_ = true;
      } else if (const auto key = bios_key_for_curses_key(static_cast<int>(input))) {
        pc.type_keystroke(key->scan_code, key->character);
      }
      continue;
    }
    bool alt = false;
    if (input == ascii::escape) {
      // Terminals send Alt+key as Escape and the key at once, so a letter right behind an Escape
      // is Alt+letter. "[" or "O" with more behind them start a key sequence curses does not
      // know: it is dropped whole, not typed as Escape and characters.
      wint_t next = 0;
      const int next_status = get_wch(&next);
      const bool introducer = next_status == OK && (next == '[' || next == 'O');
      if (introducer && skip_unknown_sequence(next))
        continue;
      if (next_status == OK && next < 0x80 && std::isalpha(static_cast<int>(next))) {
        alt = true;
        input = next;
      } else if (next_status == OK) {
        unget_wch(static_cast<wchar_t>(next));
      } else if (next_status == KEY_CODE_YES) {
        ungetch(static_cast<int>(next));
      }
    }
    if (const auto key = bios_key_for_character(static_cast<char32_t>(input), alt)) {
      pc.type_keystroke(key->scan_code, key->character);
    }
  }
}

void Terminal::draw(const TextFrame& frame) {
  int height = 0, width = 0;
  getmaxyx(stdscr, height, width);
  if (height < TextFrame::rows || width < TextFrame::columns) {
    if (!too_small_ || redraw_all_) {
      erase();
      curs_set(0);
      mvaddnstr(0, 0, "Make the terminal at least 80x25 to see the screen.", width);
      refresh();
    }
    too_small_ = true;
    redraw_all_ = false;
    return;
  }
  if (too_small_) {
    too_small_ = false;
    redraw_all_ = true;
  }
  // The program's pauses come many times a second while it waits for a key; a screen that did
  // not change costs the terminal nothing.
  if (!redraw_all_ && frame == shown_)
    return;
  if (redraw_all_)
    clearok(stdscr, TRUE);
  for (int row = 0; row < TextFrame::rows; ++row) {
    for (int column = 0; column < TextFrame::columns; ++column) {
      const bool changed = frame.character(column, row) != shown_.character(column, row) ||
                           frame.attribute(column, row) != shown_.attribute(column, row);
      if (redraw_all_ || changed)
        draw_cell(frame, column, row);
    }
  }
  const std::string shape_sequence = show_cursor(frame);
  refresh();
  // Written past curses, so after what refresh() sent.
  std::fputs(shape_sequence.c_str(), stdout);
  std::fflush(stdout);
  shown_ = frame;
  redraw_all_ = false;
}

void Terminal::draw_cell(const TextFrame& frame, int column, int row) {
  const CursesLook look = colours_->look(frame.attribute(column, row));
  attr_t attributes = A_NORMAL;
  if (look.bold)
    attributes |= A_BOLD;
  if (look.reverse)
    attributes |= A_REVERSE;
  if (look.blink)
    attributes |= A_BLINK;
  const wchar_t glyph[] = {static_cast<wchar_t>(cp437_glyph(frame.character(column, row))), L'\0'};
  cchar_t cell;
  setcchar(&cell, glyph, attributes, colours_->pair(look), nullptr);
  // The bottom right cell reports an error, for the cursor cannot move on from it; it is drawn.
  mvadd_wch(row, column, &cell);
}

std::string Terminal::show_cursor(const TextFrame& frame) {
  if (!frame.cursor_visible) {
    curs_set(0);
    cursor_shown_ = false;
    return {};
  }
  move(frame.cursor_row, frame.cursor_column);
  if (cursor_shown_ && frame.cursor_shape == shown_cursor_shape_)
    return {};
  // "Normal" first: on some terminals "very visible" alone does not show a hidden cursor, and on
  // the console it resets the shape, which therefore follows.
  curs_set(1);
  cursor_shown_ = true;
  shown_cursor_shape_ = frame.cursor_shape;
  if (linux_console_) {
    static constexpr const char* console_shapes[] = {"\033[?6c", "\033[?4c", "\033[?2c"};
    return console_shapes[static_cast<int>(frame.cursor_shape)];
  }
  if (cursor_style_ != nullptr) {
    // Blinking block and blinking underline, as a PC cursor blinks; a half block has no
    // equivalent there and shows as the block.
    return tiparm(cursor_style_, frame.cursor_shape == CursorShape::underline ? 3 : 1);
  }
  if (frame.cursor_shape != CursorShape::underline)
    curs_set(2);  // "very visible" is all there is for a larger cursor
  return {};
}

void Terminal::end_full_screen(const TextFrame& last_frame) {
  if (!active_)
    return;
  active_ = false;
  endwin();
  if (cursor_style_ != nullptr)
    std::fputs(tiparm(cursor_style_, 0), stdout);  // the terminal's own shape again
  if (at_end_ == ScreenAtEnd::keep)
    leave_frame_on_terminal(last_frame);
  std::fflush(stdout);
  delscreen(screen_);
}

std::string Terminal::look_sequence(std::uint8_t attribute) const {
  const CursesLook look = colours_->look(attribute);
  std::string sequence;
  auto add = [&sequence](const char* name, auto... parameters) {
    if (const char* value = capability(name)) {
      sequence += sizeof...(parameters) == 0 ? value : tiparm(value, parameters...);
    }
  };
  add("sgr0");
  if (colours_->mode != ColourPlan::Mode::none) {
    add("setaf", static_cast<int>(look.foreground));
    add("setab", static_cast<int>(look.background));
  }
  if (look.bold)
    add("bold");
  if (look.reverse)
    add("rev");
  if (look.blink)
    add("blink");
  return sequence;
}

// Full-screen mode ran on the terminal's alternate screen, which is gone now; the frame is
// written again on the normal screen, and the shell carries on where the program's cursor is (or
// below the frame when the cursor was hidden), as DOS carries on after a program.
void Terminal::leave_frame_on_terminal(const TextFrame& frame) {
  const int end_row = frame.cursor_visible ? frame.cursor_row : TextFrame::rows;
  const int end_column = frame.cursor_visible ? frame.cursor_column : 0;
  std::string text;
  if (capability("smcup") == nullptr) {
    // No alternate screen: the frame is still there.
    text += tiparm(capability("cup"), std::min(end_row, TextFrame::rows - 1), end_column);
    if (end_row == TextFrame::rows)
      text += "\r\n";
    std::fputs(text.c_str(), stdout);
    return;
  }
  for (int row = 0; row < TextFrame::rows; ++row) {
    int last_attribute = -1;
    for (int column = 0; column < TextFrame::columns; ++column) {
      const std::uint8_t attribute = frame.attribute(column, row);
      if (attribute != last_attribute)
        text += look_sequence(attribute);
      last_attribute = attribute;
      append_utf8(text, cp437_glyph(frame.character(column, row)));
    }
    if (const char* reset = capability("sgr0"))
      text += reset;
    if (row + 1 < TextFrame::rows)
      text += "\r\n";
  }
  text += '\r';
  if (end_row == TextFrame::rows) {
    text += '\n';
  } else {
    const char* up = capability("cuu1");
    for (int row = end_row; up != nullptr && row + 1 < TextFrame::rows; ++row)
      text += up;
    if (const char* right = capability("cuf"); right != nullptr && end_column > 0) {
      text += tiparm(right, end_column);
    }
  }
  std::fputs(text.c_str(), stdout);
}

void Terminal::write_held_output() {
  // DOS text is code page 437; the terminal's is UTF-8. Control bytes (CR, LF, tab) pass as
  // they are.
  std::string text;
  for (std::uint8_t byte : held_output_) {
    if (byte < 0x80) {
      text += static_cast<char>(byte);
    } else {
      append_utf8(text, cp437_glyph(byte));
    }
  }
  held_output_.clear();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace huetrace::host
