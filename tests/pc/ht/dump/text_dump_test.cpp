// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "pc/ht/dump/dump_screen.h"
#include "tests/pc/ht/dump/dump_machine.h"
#include "tests/pc/ht/dump/stream_bytes.h"

namespace huetrace {
namespace {

using namespace stream;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
};

// A text screen given by the cells that differ from blank white-on-black ones.
struct TextScreen {
  std::uint8_t mode = 0x03;
  std::uint8_t page = 0;
  int width = 80;
  int rows = 25;  // with another width than 40 or 80, a screen of the host programs' own size
  std::map<std::pair<int, int>, Cell> cells;  // (row, column)

  bool own_size() const { return (width != 40 && width != 80) || rows != 25; }

  Cell at(int row, int column) const {
    auto it = cells.find({row, column});
    return it == cells.end() ? Cell{} : it->second;
  }
};

std::uint16_t segment_of(std::uint8_t mode) {
  return (mode & 0x7F) == 7 ? 0xB000 : 0xB800;
}

void show(DumpMachine& machine, const TextScreen& screen) {
  machine.set_mode(screen.mode, screen.page);
  // A screen of its own size has one page, its size in the BIOS data area as a VGA BIOS keeps it.
  if (screen.own_size()) {
    write_word(machine.pc(), {0x4A, 0x40}, static_cast<std::uint16_t>(screen.width));
    write_byte(machine.pc(), {0x84, 0x40}, static_cast<std::uint8_t>(screen.rows - 1));
  }
  const int page_bytes = screen.width == 40 ? 2048 : 4096;
  for (int page = 0; page < (screen.own_size() ? 1 : 8); ++page) {
    for (int row = 0; row < screen.rows; ++row) {
      for (int column = 0; column < screen.width; ++column) {
        // Pages other than the active one hold a character that must not be printed.
        const Cell cell = page == screen.page ? screen.at(row, column) : Cell{'#', 0x07};
        machine.put_cell(
            segment_of(screen.mode),
            static_cast<std::uint16_t>(page * page_bytes + 2 * (row * screen.width + column)),
            cell.character, cell.attribute);
      }
    }
  }
}

// The text body as the rules give it: every cell in the ink of its foreground colour, an ink
// command only where the ink changes, bright cells struck twice, CR LF after each row. A row
// wider than `pica_columns` is printed in condensed type (SI, ended by DC2), its first
// `printed_columns`.
Bytes expected_body(const TextScreen& screen, const SettingsBlock& settings, int pica_columns = 80,
                    int printed_columns = 80) {
  Bytes body = text_spacing;
  const bool condensed = screen.width > pica_columns;
  if (condensed)
    body += bytes({0x0F});
  int current = -1;
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < std::min(screen.width, printed_columns); ++column) {
      const Cell cell = screen.at(row, column);
      int wanted = settings.text_inks[cell.attribute & 7];
      if (wanted > 8)
        wanted = 8;
      if (wanted != current)
        body += select_ink(wanted);
      current = wanted;
      const std::uint8_t shown = cell.character < 0x20 ? ' ' : cell.character;
      body.push_back(shown);
      if ((cell.attribute & 0x08) != 0)
        body += bytes({0x08, shown});
    }
    body += cr + lf;
  }
  if (condensed)
    body += bytes({0x12});
  return body;
}

Bytes body_of(const Bytes& printed) {
  return stream::body_of(printed, text_spacing);
}

TEST(TextDump, BlankScreenPrintsEveryCellWithOneInkCommand) {
  DumpMachine machine;
  TextScreen screen;
  show(machine, screen);
  Bytes expected = text_spacing + select_ink(0);
  for (int row = 0; row < 25; ++row)
    expected += Bytes(80, ' ') + cr + lf;
  EXPECT_EQ(body_of(machine.dump()), expected);
}

TEST(TextDump, InksBrightCellsAndControlCodes) {
  DumpMachine machine;
  machine.settings.text_inks = {5, 3, 6, 2, 8, 1, 7, 0};
  TextScreen screen;
  screen.cells = {
      {{0, 0}, {'A', 0x1E}},   // yellow on blue: text_inks[6], struck twice
      {{0, 1}, {0x00, 0x07}},  // codes below 0x20 print as spaces in their cell's ink
      {{0, 2}, {0x1F, 0x0F}},  // bright white next to white: no new ink, struck twice
      {{0, 3}, {0xDB, 0x14}},  // red: ink 8 is sent like any other
      {{0, 4}, {0x7F, 0x14}},  // codes 0x7F and up are sent unchanged
      {{0, 79}, {'z', 0x01}},  {{1, 0}, {'q', 0x01}},  // the ink carries across the row end
      {{24, 79}, {'!', 0xF9}},                         // background and blink bits play no part
  };
  show(machine, screen);
  EXPECT_EQ(body_of(machine.dump()), expected_body(screen, machine.settings));
}

TEST(TextDump, InkCodesAboveWhiteAreSentAsWhite) {
  DumpMachine machine;
  machine.settings.text_inks = {9, 0xFF, 0, 0, 0, 0, 0, 0x7F};
  TextScreen screen;
  screen.cells = {{{0, 0}, {'a', 0x00}}, {{0, 1}, {'b', 0x01}}};
  show(machine, screen);
  const Bytes body = body_of(machine.dump());
  ASSERT_GE(body.size(), 10u);
  // 'a' and 'b' both in ink 8, then the white cells (text_inks[7] = 0x7F) stay in ink 8 too.
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 10), text_spacing + select_ink(8) + text("ab  "));
  EXPECT_EQ(find(body, select_ink(0x7F)), std::string::npos);
}

TEST(TextDump, PrintsTheActivePage) {
  struct PageCase {
    const char* what;
    std::uint8_t mode;
    std::uint8_t page;
    int width;
  };
  const PageCase cases[] = {
      {"80 columns, page 2 at 4096-byte steps", 0x03, 2, 80},
      {"40 columns, page 1 at 2048-byte steps", 0x01, 1, 40},
      {"40 columns, page 3", 0x00, 3, 40},
      {"monochrome, from segment B000", 0x07, 0, 80},
      {"bit 7 set in the mode number", 0x83, 1, 80},
  };
  for (const PageCase& row : cases) {
    DumpMachine machine;
    TextScreen screen;
    screen.mode = row.mode;
    screen.page = row.page;
    screen.width = row.width;
    screen.cells = {{{0, 0}, {'P', 0x70}}, {{12, row.width - 1}, {'u', 0x01}}};
    show(machine, screen);
    EXPECT_EQ(body_of(machine.dump()), expected_body(screen, machine.settings)) << row.what;
  }
}

// The host programs' text screens have the size the BIOS data area gives: rows after the 25th
// go on down the paper, and columns beyond what the carriage holds at 10 characters an inch
// print in condensed type, up to what it holds so (137 columns on 8 inches, 233 on 13.6).
TEST(TextDump, ScreensOfTheirOwnSizePrintWholeInCondensedTypeWhereWide) {
  const struct {
    int width, rows;
    bool wide_printer;
    int pica_columns, printed_columns;
  } cases[] = {
      {80, 50, false, 80, 80},   {81, 25, false, 80, 81},   {137, 30, false, 80, 137},
      {200, 60, false, 80, 137}, {136, 25, true, 136, 136}, {200, 60, true, 136, 200},
      {233, 40, true, 136, 233}, {240, 30, true, 136, 233},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.rows) +
                             (c.wide_printer ? " on the wide printer" : "");
    DumpMachine machine;
    if (c.wide_printer)
      machine.settings.set(option::wide_printer);
    TextScreen screen;
    screen.width = c.width;
    screen.rows = c.rows;
    screen.cells = {{{0, 0}, {'A', 0x04}},
                    {{c.rows - 1, c.printed_columns - 1}, {'z', 0x0E}},
                    {{1, c.width - 1}, {'#', 0x01}}};  // beyond the carriage where it is cropped
    show(machine, screen);
    const Bytes printed = machine.dump();
    EXPECT_EQ(body_of(printed),
              expected_body(screen, machine.settings, c.pica_columns, c.printed_columns))
        << what;
    char mode_line[40];
    std::snprintf(mode_line, sizeof mode_line, " Screen mode = 03  %03d x %03d ", c.width, c.rows);
    EXPECT_NE(find(printed, text(mode_line)), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace huetrace
