// SPDX-License-Identifier: MIT
// The install screen: the title page and message box cell by cell, the screen every ending
// leaves to DOS, a monochrome adapter, and the messages as lines for a host without a screen.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "pc/ht/installer/installer.h"
#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/ht/installer/installer_machine.h"

namespace huetrace::testing {
namespace {

// The 80x25 cells as the rules describe them.
class ExpectedScreen {
 public:
  explicit ExpectedScreen(std::uint8_t attribute) {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = attribute;
    }
  }
  void put(int col, int row, const std::string& text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::size_t cell = (row * 80 + col + i) * 2;
      cells_[cell] = static_cast<std::uint8_t>(text[i]);
      cells_[cell + 1] = attribute;
    }
  }
  // From column 10: a double frame 61 wide around `inside_rows` rows of 59 spaces.
  void frame(int top, int inside_rows, std::uint8_t attribute) {
    put(10, top, "\xC9" + std::string(59, '\xCD') + "\xBB", attribute);
    for (int row = top + 1; row <= top + inside_rows; ++row)
      put(10, row, "\xBA" + std::string(59, ' ') + "\xBA", attribute);
    put(10, top + inside_rows + 1, "\xC8" + std::string(59, '\xCD') + "\xBC", attribute);
  }
  void panel_shadow(int top) {
    for (int row = top + 1; row <= top + 3; ++row)
      put(71, row, " ", 0x04);
    put(12, top + 4, std::string(60, '\xDC'), 0x04);
  }
  void row_attribute(int row, std::uint8_t attribute) {
    for (int col = 0; col < 80; ++col)
      cells_[(row * 80 + col) * 2 + 1] = attribute;
  }
  std::uint8_t at(std::size_t index) const { return cells_[index]; }

 private:
  std::array<std::uint8_t, 4000> cells_{};
};

ExpectedScreen title_page() {
  ExpectedScreen screen(0x40);
  screen.frame(1, 2, 0x17);
  screen.panel_shadow(1);
  screen.put(33, 2, "H U E T R A C E", 0x1E);
  screen.put(20, 3, "Version 2.2", 0x1E);
  screen.put(47, 3, "20/02/91", 0x1E);
  screen.put(10, 8, " IBM Colour Printer", 0x4E);
  screen.put(10, 9, "       NEC", 0x4E);
  screen.put(10, 10, " Fujitsu DL Printers", 0x4E);
  screen.put(32, 8, "    JUKI", 0x4E);
  screen.put(31, 9, "  Epson LQ printers ", 0x8A);
  screen.put(32, 10, " Mannesmann Tally", 0x4E);
  screen.put(53, 8, " Data Products", 0x4E);
  screen.put(53, 9, "    Facit", 0x4E);
  screen.put(53, 10, "    Star", 0x4E);
  screen.frame(19, 2, 0x13);
  screen.panel_shadow(19);
  screen.put(18, 20, "IBM PERSONAL COMPUTER COLOUR PRINTING PROGRAM", 0x17);
  return screen;
}

std::array<std::uint8_t, 4000> cells_at(const Pc& pc, std::uint16_t segment) {
  std::array<std::uint8_t, 4000> cells;
  for (std::uint16_t i = 0; i < cells.size(); ++i)
    cells[i] = pc.memory().read_byte(FarPtr{i, segment});
  return cells;
}

void expect_screen(const std::array<std::uint8_t, 4000>& actual, const ExpectedScreen& expected) {
  int differences = 0;
  for (std::size_t i = 0; i < actual.size() && differences < 10; ++i) {
    if (actual[i] != expected.at(i)) {
      ++differences;
      ADD_FAILURE() << (i % 2 == 0 ? "character" : "attribute") << " at " << (i / 2) % 80 << ", "
                    << i / 160 << ": " << +actual[i] << " instead of " << +expected.at(i);
    }
  }
}

// After a first install: the title page, the box with its two messages, row 24 in normal colours.
ExpectedScreen installed_screen() {
  ExpectedScreen expected = title_page();
  expected.frame(13, 3, 0x17);
  expected.put(18, 14, "Installed ok.  Use HTCFG to alter preferences", 0x17);
  expected.put(13, 16, "Press < CTRL > twice to send colour screen to printer!", 0x17);
  expected.row_attribute(24, 0x07);
  return expected;
}

TEST(InstallScreen, AfterAFirstInstallHoldsTheTitlePageTheBoxAndTheMessages) {
  InstallerMachine machine;
  machine.run("");
  expect_screen(cells_at(machine.pc, 0xB800), installed_screen());
}

TEST(InstallScreen, OnAMonochromeAdapterEveryStoreGoesToB000) {
  InstallerMachine machine(InstallerOptions{.monochrome = true});
  machine.run("");
  expect_screen(cells_at(machine.pc, 0xB000), installed_screen());
  expect_screen(cells_at(machine.pc, 0xB800), ExpectedScreen(0x07));  // as the mode set left it
}

struct EndingCase {
  std::string name;
  InstallerOptions options;
  std::function<void(InstallerMachine&)> before;  // what the machine holds before `ht` runs
  std::string tail;

  friend void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }
};

class EveryEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EveryEnding, LeavesDosAVisibleUnderlineCursorOnANormalBottomRow) {
  const EndingCase& c = GetParam();
  InstallerMachine machine(c.options);
  if (c.before)
    c.before(machine);
  machine.run(c.tail);

  // The title page painted row 24 red; its characters stay, its colours go back to normal.
  EXPECT_EQ(machine.text(0, 24, 80), std::string(80, ' '));
  EXPECT_EQ(machine.attributes(0, 24, 80), std::vector<std::uint8_t>(80, 0x07));
  EXPECT_EQ(machine.hardware_cursor(), (CursorPosition{0, 24}));
  const std::uint8_t end_line = machine.bios_cursor_end_line_at_start();
  EXPECT_EQ(machine.cursor_shape(), make_word(static_cast<std::uint8_t>(end_line - 1), end_line));
  EXPECT_FALSE(machine.last().installer.writer.state.cursor_hidden);
  EXPECT_EQ(machine.last().installer.writer.state.cursor, (CursorPosition{0, 24}));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EveryEnding,
    ::testing::Values(EndingCase{"Installed", {}, {}, ""},
                      EndingCase{"AlreadyResident", {}, [](InstallerMachine& m) { m.run(""); }, ""},
                      EndingCase{"InvalidFile", {}, {}, "MISSING.CFG"},
                      EndingCase{
                          "OlderHt", {}, [](InstallerMachine& m) { m.install_old_ht(); }, ""},
                      EndingCase{"DosOne", {.dos = {1, 0}}, {}, ""},
                      EndingCase{"UnfamiliarDos", unfamiliar_dos, {}, ""},
                      EndingCase{"MonochromeInstalled", {.monochrome = true}, {}, ""}),
    CaseName{});

struct Lines {
  std::vector<std::string> lines;

  static void show(void* context, std::span<const char> text, bool same_line) {
    auto& self = *static_cast<Lines*>(context);
    if (!same_line || self.lines.empty())
      self.lines.emplace_back();
    self.lines.back().append(text.begin(), text.end());
  }
};

TEST(MessageLines, CarryEveryMessageAndLeaveTheScreenAsDrawn) {
  const auto run_update = [](InstallerMachine& machine, MessageLines lines) {
    machine.run("");
    machine.put_file("KEY.CFG", block_bytes(valid_file_block(1)));
    EXPECT_EQ(machine.run("KEY.CFG", lines), (ProgramEnd{ProgramEndKind::terminated, 1, 0}));
  };
  InstallerMachine with_lines, without_lines;
  Lines shown;
  run_update(with_lines, MessageLines{&Lines::show, &shown});
  run_update(without_lines, MessageLines{});

  EXPECT_EQ(shown.lines, (std::vector<std::string>{
                             "Loading config file ...Ok",
                             "Updated Huetrace memory image",
                             "Press <L SHFT> twice to send colour screen to printer!",
                         }));
  EXPECT_EQ(cells_at(with_lines.pc, 0xB800), cells_at(without_lines.pc, 0xB800));
}

TEST(MessageLines, CarryTheRefusalOfAnInvalidFile) {
  InstallerMachine machine;
  Lines shown;
  machine.run("NONE.CFG", MessageLines{&Lines::show, &shown});
  EXPECT_EQ(shown.lines,
            (std::vector<std::string>{"Loading config file ...", "INVALID CONFIG FILE!"}));
}

}  // namespace
}  // namespace huetrace::testing
