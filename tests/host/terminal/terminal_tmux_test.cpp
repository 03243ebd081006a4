// SPDX-License-Identifier: MIT
// The terminal presenter end to end: the demo program runs in a tmux pane of a private tmux
// server, and the pane's contents, colours, cursor and output show what reached the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/printer/cp437.h"
#include "tests/host/terminal/terminal_demo/demo_screen.h"

namespace huetrace {
namespace {

namespace demo = terminal_demo;

struct CommandResult {
  std::string output;
  int status = -1;
};

CommandResult run_command(const std::string& command) {
  CommandResult result;
  // A tmux that does not answer (a stuck server) is ended rather than waited for.
  FILE* pipe = popen(("timeout 10 " + command + " 2>&1").c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, count);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One tmux server of this test's own, on a socket no other tmux uses; it ends with the test.
class TmuxPane {
 public:
  // Runs the demo with `arguments` on a terminal of `type`, `width` by `height`. A shell around
  // it waits a moment, so that tmux is ready to copy what the demo writes, and afterwards shows
  // the demo's exit status and stays, so that the pane can still be read. With `raw_output`, the
  // pane's output is also copied into that file, from before the demo starts.
  TmuxPane(const std::string& type, const std::string& arguments, int width, int height,
           const std::string& raw_output = "") {
    static int serial = 0;
    socket_ = "huetrace-terminal-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    // The copy has begun once its file exists; the demo waits for that, a few seconds at most.
    const std::string wait_for_copy = raw_output.empty()
                                          ? ""
                                          : "for i in $(seq 100); do [ -e " + quoted(raw_output) +
                                                " ] && break; sleep 0.05; done; ";
    const std::string command = "sleep 0.3; " + wait_for_copy + "env TERM=" + type + " " +
                                HUETRACE_TERMINAL_DEMO_PATH + " " + arguments +
                                "; echo \"exit status $?\"; sleep 60";
    tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
         std::to_string(height) + " -s demo " + quoted(command));
    socket_path_ = show("#{socket_path}");
    if (!raw_output.empty())
      tmux("pipe-pane -O -t demo " + quoted("cat > " + quoted(raw_output)));
  }
  // The server's socket goes with it.
  ~TmuxPane() {
    tmux("kill-server");
    if (!socket_path_.empty())
      std::remove(socket_path_.c_str());
  }

  CommandResult tmux(const std::string& arguments) const {
    return run_command("tmux -L " + socket_ + " " + arguments);
  }
  std::string capture(bool with_attributes) const {
    return tmux(std::string("capture-pane -p ") + (with_attributes ? "-e " : "") + "-t demo")
        .output;
  }
  std::string show(const std::string& format) const {
    std::string text = tmux("display-message -p -t demo " + quoted(format)).output;
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    return text;
  }
  void send(const std::string& key) const { tmux("send-keys -t demo " + key); }

  // Polls until `done` holds, for at most a few seconds.
  bool wait_for(const std::function<bool()>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  std::string line(int row) const {
    std::istringstream lines(capture(false));
    std::string text;
    for (int i = 0; i <= row && std::getline(lines, text); ++i) {
    }
    return text;
  }
  bool wait_for_line(int row, const std::string& part) const {
    return wait_for([&] { return line(row).find(part) != std::string::npos; });
  }
  // The screen's line that holds `part`, or -1.
  int find_line(const std::string& part) const {
    std::istringstream lines(capture(false));
    std::string text;
    for (int row = 0; std::getline(lines, text); ++row) {
      if (text.find(part) != std::string::npos)
        return row;
    }
    return -1;
  }
  // The demo's exit status once it has ended, or -1 when it does not end.
  int exit_status() const {
    const std::string mark = "exit status ";
    if (!wait_for([&] { return find_line(mark) >= 0; }))
      return -1;
    const std::string text = line(find_line(mark));
    return std::stoi(text.substr(text.find(mark) + mark.size()));
  }

 private:
  std::string socket_;
  std::string socket_path_;
};

// A cell of `capture-pane -e`: its glyph and the graphic rendition it was drawn with.
struct StyledCell {
  char32_t glyph = U' ';
  int foreground = -1;  // -1: the terminal's default
  int background = -1;
  bool bold = false;
  bool blink = false;
};
using StyledScreen = std::vector<std::vector<StyledCell>>;

void apply_rendition(const std::string& parameters, StyledCell& style) {
  std::vector<int> codes;
  std::istringstream stream(parameters);
  for (std::string code; std::getline(stream, code, ';');)
    codes.push_back(code.empty() ? 0 : std::stoi(code));
  if (codes.empty())
    codes.push_back(0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      style = StyledCell{};
    } else if (code == 1) {
      style.bold = true;
    } else if (code == 22) {
      style.bold = false;
    } else if (code == 5) {
      style.blink = true;
    } else if (code == 25) {
      style.blink = false;
    } else if (code >= 30 && code <= 37) {
      style.foreground = code - 30;
    } else if (code >= 90 && code <= 97) {
      style.foreground = code - 90 + 8;
    } else if (code == 39) {
      style.foreground = -1;
    } else if (code >= 40 && code <= 47) {
      style.background = code - 40;
    } else if (code >= 100 && code <= 107) {
      style.background = code - 100 + 8;
    } else if (code == 49) {
      style.background = -1;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? style.foreground : style.background) = codes[i + 2];
      i += 2;
    }
  }
}

StyledScreen parse_capture(const std::string& text) {
  StyledScreen screen(1);
  StyledCell style;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n') {
      screen.emplace_back();
      ++at;
    } else if (byte == 0x1B && at + 1 < text.size() && text[at + 1] == '[') {
      const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlsu", at + 2);
      if (end == std::string::npos)
        break;
      if (text[end] == 'm')
        apply_rendition(text.substr(at + 2, end - at - 2), style);
      at = end + 1;
    } else {
      // UTF-8: the lead byte says how many bytes follow.
      const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      char32_t glyph = length == 1 ? byte : byte & (0x3F >> (length - 1));
      for (int i = 1; i < length && at + i < text.size(); ++i) {
        glyph = glyph << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
      }
      StyledCell cell = style;
      cell.glyph = glyph;
      screen.back().push_back(cell);
      at += length;
    }
  }
  return screen;
}

// Terminal colour numbers have red in bit 0 and blue in bit 2, the PC's the other way round.
int terminal_colour(int pc_colour) {
  return (pc_colour & 1) << 2 | (pc_colour & 2) | (pc_colour & 4) >> 2 | (pc_colour & 8);
}

struct TerminalType {
  const char* name;
  bool sixteen_colours;  // else eight colours with bold for the bright ones
  bool keys_match_tmux;  // whether its key sequences are the ones tmux sends
  const char* block_cursor_sequence;
};

void PrintTo(const TerminalType& type, std::ostream* out) {
  *out << type.name;
}

// What a cell should look like for a PC attribute on this terminal type.
void expect_attribute(const TerminalType& type, const StyledCell& cell, int attribute,
                      const std::string& where) {
  const int foreground = terminal_colour(attribute & 0x0F);
  const int background = terminal_colour(attribute >> 4 & 0x07);
  const bool blink = (attribute & 0x80) != 0;
  const int expected_foreground = type.sixteen_colours ? foreground : foreground & 7;
  const bool expected_bold = !type.sixteen_colours && foreground >= 8;
  // An eight-colour terminal has one pair per combination and leaves light grey on black to its
  // default colours.
  const bool default_allowed = !type.sixteen_colours && (attribute & 0x7F) == 0x07;
  if (!(default_allowed && cell.foreground == -1)) {
    EXPECT_EQ(cell.foreground, expected_foreground) << where;
  }
  if (!(default_allowed && cell.background == -1)) {
    EXPECT_EQ(cell.background, background) << where;
  }
  EXPECT_EQ(cell.bold, expected_bold) << where;
  EXPECT_EQ(cell.blink, blink) << where;
}

bool tmux_available() {
  return run_command("tmux -V").status == 0;
}

class TerminalInTmux : public ::testing::TestWithParam<TerminalType> {
 protected:
  void SetUp() override {
    if (!tmux_available())
      GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(TerminalInTmux, DrawsCharactersColoursBlinkAndTheCursor) {
  const TerminalType& type = GetParam();
  const std::string raw_output = testing::TempDir() + "terminal_output_" + type.name;
  std::remove(raw_output.c_str());
  TmuxPane pane(type.name, "", 80, 25, raw_output);
  ASSERT_TRUE(pane.wait_for_line(24, "Esc ends")) << pane.capture(false);

  const StyledScreen screen = parse_capture(pane.capture(true));
  ASSERT_GE(screen.size(), 25u);
  // The double frame of the title box, bright white on blue.
  ASSERT_GE(screen[0].size(), 80u);
  EXPECT_EQ(screen[0][0].glyph, U'╔');
  EXPECT_EQ(screen[0][1].glyph, U'═');
  EXPECT_EQ(screen[0][79].glyph, U'╗');
  EXPECT_EQ(screen[1][0].glyph, U'║');
  EXPECT_EQ(screen[2][79].glyph, U'╝');
  expect_attribute(type, screen[0][0], 0x1F, "frame");
  expect_attribute(type, screen[demo::title_row][demo::title_column], 0x1E, "title");

  // Every foreground on every background.
  for (int background = 0; background < 8; ++background) {
    const auto& row = screen[demo::grid_top + background];
    ASSERT_GE(row.size(), demo::grid_left + 16u);
    for (int foreground = 0; foreground < 16; ++foreground) {
      const StyledCell& cell = row[demo::grid_left + foreground];
      const std::string where =
          "foreground " + std::to_string(foreground) + " on " + std::to_string(background);
      EXPECT_EQ(cell.glyph, static_cast<char32_t>("0123456789ABCDEF"[foreground])) << where;
      expect_attribute(type, cell, background << 4 | foreground, where);
    }
  }

  const auto& blink_row = screen[demo::blink_row];
  ASSERT_GE(blink_row.size(), demo::blink_column + 8u);
  EXPECT_EQ(blink_row[demo::blink_column].glyph, U'B');
  expect_attribute(type, blink_row[demo::blink_column], demo::blink_attribute, "blinking text");

  // Code page 437: frame pieces and blocks, then the pictures of the control range.
  for (int byte = demo::frame_first; byte <= demo::frame_last; ++byte) {
    EXPECT_EQ(screen[demo::frame_row][demo::glyph_column + byte - demo::frame_first].glyph,
              cp437_glyph(static_cast<std::uint8_t>(byte)))
        << std::hex << byte;
  }
  const std::u32string_view pictures = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(screen[demo::control_row][demo::glyph_column + i].glyph, pictures[i]) << i;
  }

  // The block cursor, shown where the program left it.
  EXPECT_EQ(pane.show("#{cursor_x} #{cursor_y} #{cursor_flag}"),
            std::to_string(demo::cursor_column) + " " + std::to_string(demo::cursor_row) + " 1");
  // The copy of the output may lag behind the pane.
  EXPECT_TRUE(pane.wait_for([&] {
    std::ifstream stream(raw_output, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(stream)), {});
    return written.find(type.block_cursor_sequence) != std::string::npos;
  })) << "no block cursor sequence in "
      << raw_output;

  pane.send("Escape");
  EXPECT_EQ(pane.exit_status(), 0);
}

TEST_P(TerminalInTmux, KeysArriveAsPcKeystrokes) {
  const TerminalType& type = GetParam();
  if (!type.keys_match_tmux)
    GTEST_SKIP() << "tmux sends other key sequences than " << type.name;
  TmuxPane pane(type.name, "", 80, 25);
  ASSERT_TRUE(pane.wait_for_line(24, "Esc ends"));
  struct KeyCase {
    const char* tmux_key;
    const char* keystroke;
  };
  const KeyCase keys[] = {
      {"F1", "scan 3B char 00"},    {"F2", "scan 3C char 00"},    {"F10", "scan 44 char 00"},
      {"Up", "scan 48 char 00"},    {"Down", "scan 50 char 00"},  {"Left", "scan 4B char 00"},
      {"Right", "scan 4D char 00"}, {"Home", "scan 47 char 00"},  {"End", "scan 4F char 00"},
      {"PPage", "scan 49 char 00"}, {"NPage", "scan 51 char 00"}, {"IC", "scan 52 char 00"},
      {"DC", "scan 53 char 00"},    {"Enter", "scan 1C char 0D"}, {"BSpace", "scan 0E char 08"},
      {"Tab", "scan 0F char 09"},   {"y", "scan 15 char 79"},     {"+", "scan 0D char 2B"},
      {"M-x", "scan 2D char 00"},   {"C-a", "scan 1E char 01"},
  };
  for (const KeyCase& key : keys) {
    pane.send(key.tmux_key);
    EXPECT_TRUE(pane.wait_for_line(demo::key_row, key.keystroke))
        << key.tmux_key << ": " << pane.line(demo::key_row);
  }
  // "h" hides the cursor and shows it again.
  pane.send("h");
  EXPECT_TRUE(pane.wait_for([&] { return pane.show("#{cursor_flag}") == "0"; }));
  pane.send("h");
  EXPECT_TRUE(pane.wait_for([&] { return pane.show("#{cursor_flag}") == "1"; }));

  pane.send("Escape");
  EXPECT_EQ(pane.exit_status(), 0);
  // The terminal's own screen is back, with what the program wrote to standard output.
  EXPECT_EQ(pane.line(0), demo::ended_line);
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalInTmux,
                         ::testing::Values(TerminalType{"xterm-256color", true, true, "\033[1 q"},
                                           TerminalType{"screen", false, true, "\033[34l"},
                                           TerminalType{"linux", false, false, "\033[?6c"}),
                         [](const ::testing::TestParamInfo<TerminalType>& type) {
                           std::string name = type.param.name;
                           for (char& c : name) {
                             if (c == '-')
                               c = '_';
                           }
                           return name;
                         });

class TerminalInTmuxOnce : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_available())
      GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalInTmuxOnce, KeepModeLeavesTheScreenAndTheShellCarriesOnAtTheCursor) {
  TmuxPane pane("xterm-256color", "--keep", 80, 25);
  ASSERT_TRUE(pane.wait_for_line(24, "Esc ends"));
  pane.send("Escape");
  EXPECT_EQ(pane.exit_status(), 0);
  // The demo blanked its bottom row and put the cursor at its start before it ended, as a
  // program does before DOS carries on. Its parting line goes there, the shell's line below,
  // and the screen above stays, scrolled up as the lines below it need.
  const int grid = pane.find_line("0123456789ABCDEF");
  ASSERT_GE(grid, 0) << pane.capture(false);
  const int bottom = grid - demo::grid_top + 24;
  EXPECT_EQ(pane.line(bottom), demo::ended_line) << pane.capture(false);
  EXPECT_EQ(pane.line(bottom + 1), "exit status 0");
  EXPECT_EQ(pane.line(grid - demo::grid_top + demo::blink_row).find("Blinking"),
            std::size_t{demo::blink_column});
  const StyledScreen screen = parse_capture(pane.capture(true));
  expect_attribute(TerminalType{"xterm-256color", true, true, ""},
                   screen[grid + 1][demo::grid_left + 14], 0x1E, "kept colours");
}

TEST_F(TerminalInTmuxOnce, ASmallerTerminalGetsOneLineNamingTheSizeAndStatus2) {
  TmuxPane pane("xterm-256color", "", 70, 20);
  EXPECT_EQ(pane.exit_status(), 2);
  EXPECT_EQ(pane.line(0), "terminal_demo: needs a terminal of at least 80x25, this one is 70x20");
}

TEST_F(TerminalInTmuxOnce, AResizedTerminalAsksForRoomAndRedrawsWhenItHasIt) {
  TmuxPane pane("xterm-256color", "", 80, 25);
  ASSERT_TRUE(pane.wait_for_line(24, "Esc ends"));
  pane.tmux("resize-window -t demo -x 60 -y 20");
  EXPECT_TRUE(pane.wait_for_line(0, "Make the terminal at least 80x25")) << pane.capture(false);
  pane.send("F2");  // keys still reach the program
  pane.tmux("resize-window -t demo -x 100 -y 30");
  EXPECT_TRUE(pane.wait_for_line(24, "Esc ends")) << pane.capture(false);
  EXPECT_NE(pane.line(demo::title_row).find("Terminal check"), std::string::npos);
  EXPECT_NE(pane.line(demo::key_row).find("scan 3C char 00"), std::string::npos);
  pane.send("Escape");
  EXPECT_EQ(pane.exit_status(), 0);
}

}  // namespace
}  // namespace huetrace
