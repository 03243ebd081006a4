// SPDX-License-Identifier: MIT
// HTCFG's start, title page, main screen and way out, with and without a resident HT.
#include <gtest/gtest.h>

#include "pc/htcfg/main_screen.h"
#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/htcfg/htcfg_machine.h"

namespace huetrace::htcfg_test {
namespace {

constexpr std::uint8_t top_left = 0xC9, top_right = 0xBB, bottom_left = 0xC8, bottom_right = 0xBC;
constexpr std::uint8_t horizontal = 0xCD, vertical = 0xBA, tee_left = 0xCC, tee_right = 0xB9;

struct Cell {
  int col, row;
  std::uint8_t character, attribute;
};

void expect_cells(const HtcfgMachine& machine, std::initializer_list<Cell> cells) {
  for (const Cell& cell : cells) {
    EXPECT_EQ(machine.character(cell.col, cell.row), cell.character)
        << "character at " << cell.col << ", " << cell.row;
    EXPECT_EQ(machine.attribute(cell.col, cell.row), cell.attribute)
        << "attribute at " << cell.col << ", " << cell.row;
  }
}

void expect_text(const HtcfgMachine& machine, int col, int row, const std::string& text,
                 std::uint8_t attribute) {
  EXPECT_EQ(machine.text(col, row, text.size()), text) << "at " << col << ", " << row;
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(machine.attribute(col + static_cast<int>(i), row), attribute)
        << "attribute at " << col + i << ", " << row;
  }
}

// A box's four corners, one cell of each border and of its interior.
void expect_box(const HtcfgMachine& machine, int left, int top, int right, int bottom,
                std::uint8_t attribute) {
  expect_cells(machine, {{left, top, top_left, attribute},
                         {right, top, top_right, attribute},
                         {left, bottom, bottom_left, attribute},
                         {right, bottom, bottom_right, attribute},
                         {right - 1, bottom, horizontal, attribute},
                         {left, bottom - 1, vertical, attribute},
                         {right, bottom - 1, vertical, attribute},
                         {left + 1, top + 1, ' ', attribute}});
}

TEST(HtcfgStart, OlderResidentVersionLeavesTheTitlePageAndExitsWithStatus1) {
  HtcfgMachine machine({.resident = Resident::old_version});
  machine.run();

  ASSERT_TRUE(machine.ended());
  EXPECT_EQ(machine.exit_status(), 1);
  EXPECT_EQ(machine.standard_output, "Old version of KROMEX ! - Cant config it\n");
  // The title page was held for 18 ticks before HT was asked.
  EXPECT_GE(machine.identify_tick, 18u);
  EXPECT_LE(machine.identify_tick, 19u);

  // Background, both boxes with their shadows, and the texts.
  expect_cells(machine, {{0, 0, ' ', 0x47}, {79, 24, ' ', 0x47}, {11, 5, ' ', 0x47}});
  expect_box(machine, 10, 1, 70, 4, 0x17);
  expect_box(machine, 10, 19, 70, 22, 0x17);
  expect_cells(machine, {{71, 1, ' ', 0x47},
                         {71, 2, ' ', 0x04},
                         {71, 4, ' ', 0x04},
                         {12, 5, 0xDC, 0x04},
                         {71, 5, 0xDC, 0x04},
                         {72, 5, ' ', 0x47},
                         {71, 20, ' ', 0x04},
                         {12, 23, 0xDC, 0x04},
                         {71, 23, 0xDC, 0x04}});
  expect_text(machine, 33, 2, "H U E T R A C E", 0x1E);
  expect_text(machine, 20, 3, "Version 2.1", 0x1E);
  expect_text(machine, 52, 3, "14/01/91", 0x1E);
  expect_text(machine, 10, 8, "IBM Colour Printer", 0x4E);
  expect_text(machine, 10, 10, "Fujitsu DL Printers", 0x4E);
  expect_text(machine, 31, 9, " Epson LQ printers ", 0x8A);
  expect_text(machine, 32, 10, "Mannesman Tally", 0x4E);
  expect_text(machine, 53, 9, "Data Products", 0x4E);
  expect_text(machine, 18, 20, "IBM PERSONAL COMPUTER COLOUR PRINTING PROGRAM", 0x17);
  EXPECT_EQ(machine.hardware_cursor().second, 25) << "the cursor stays hidden";
}

TEST(HtcfgStart, MainScreenHasItsFrameBoxesTextsAndPanels) {
  HtcfgMachine machine({.resident = Resident::current});
  machine.then([&] {
    // Frame with its separator on row 3, blue inside.
    expect_box(machine, 0, 0, 79, 24, 0x1F);
    expect_cells(machine, {{0, 3, tee_left, 0x1F},
                           {79, 3, tee_right, 0x1F},
                           {40, 3, horizontal, 0x1F},
                           {2, 10, ' ', 0x1F},
                           {30, 17, ' ', 0x1F}});
    expect_text(machine, 7, 1, "  HTCFG - HUETRACE CONFIG", 0x1E);
    expect_text(machine, 7, 2, "    Version 2.1", 0x1E);
    expect_text(machine, 42, 2, "Date  14/01/91", 0x1E);

    expect_box(machine, 34, 5, 75, 16, 0x0F);
    expect_cells(machine, {{34, 7, tee_left, 0x0F}, {75, 7, tee_right, 0x0F}});
    expect_text(machine, 36, 5, " Screen to Ink mapping ", 0x07);
    expect_text(machine, 36, 6, "Screen    Text      Cga       Ega", 0x09);
    expect_box(machine, 4, 5, 27, 16, 0x0F);
    expect_text(machine, 6, 5, " Options ", 0x07);
    expect_box(machine, 4, 18, 44, 22, 0x0F);
    expect_text(machine, 6, 18, " Function Keys ", 0x07);
    expect_box(machine, 46, 18, 75, 22, 0x0F);
    expect_text(machine, 48, 18, " User msgs ", 0x07);

    expect_text(machine, 48, 19, "Input file  - ", 0x03);
    expect_text(machine, 48, 20, "Output file - ", 0x03);
    expect_text(machine, 12, 23, " ESC = Exit, + - to toggle selections, Cursor to move ", 0x13);

    // The panels: Magnify highlighted, the next line normal, the six labels, the inks.
    expect_text(machine, 5, 7, " Magnify      X : 2 ", 0x7F);
    expect_text(machine, 5, 8, " Black/White inv: No ", 0x03);
    expect_text(machine, 5, 15, " Activate Key   :CTRL ", 0x03);
    expect_text(machine, 6, 19, "<F1> Get Help   ", 0x03);
    expect_text(machine, 24, 19, "<F2>  Edit Colour", 0x03);
    expect_text(machine, 6, 20, "<F5> Load file ", 0x03);
    expect_text(machine, 24, 20, "<F6>  Save file ", 0x03);
    expect_text(machine, 6, 21, "<F9> Set Defaults ", 0x03);
    expect_text(machine, 24, 21, "<F10> Update H.TRACE", 0x03);
    expect_text(machine, 46, 9, "Violet ", 0x03);   // text colour 1
    expect_text(machine, 56, 11, "White  ", 0x03);  // CGA pixel 3
    expect_text(machine, 66, 14, "Yellow ", 0x03);  // EGA pixel 6

    // HT answered: no message, the fields blank, the cursor hidden.
    expect_text(machine, 49, 21, std::string(24, ' '), 0x0F);
    EXPECT_EQ(machine.hardware_cursor().second, 25);
  });
  machine.run();
  EXPECT_FALSE(machine.ended());
}

TEST(HtcfgStart, WorkBlockComesFromTheResidentCopyOrTheDefaults) {
  SettingsBlock resident = builtin_block;
  resident.magnify = 3;
  resident.hot_key = 2;
  resident.checksum = 0x5A;
  HtcfgMachine with_ht({.resident = Resident::current, .resident_settings = resident});
  with_ht.then([&] {
    EXPECT_EQ(settings_bytes(with_ht.htcfg.work_block), settings_bytes(resident));
    EXPECT_EQ(with_ht.text(5, 7, 20), " Magnify      X : 3 ");
    EXPECT_EQ(with_ht.text(5, 15, 22), " Activate Key   :RSHF ");
  });
  with_ht.run();

  HtcfgMachine alone;
  alone.then([&] {
    EXPECT_EQ(settings_bytes(alone.htcfg.work_block), settings_bytes(default_block));
    expect_text(alone, 49, 21, "HUETRACE not resident", 0x0C);
  });
  alone.run();
}

TEST(HtcfgStart, NotResidentMessageStaysThroughPlusAndMinusAndGoesAtTheNextKey) {
  HtcfgMachine machine;
  machine.press({'+', '-'})
      .then([&] { EXPECT_EQ(machine.text(49, 21, 21), "HUETRACE not resident"); })
      .press(key::right)
      .then([&] { expect_text(machine, 49, 21, std::string(24, ' '), 0x03); });
  machine.run();
}

TEST(HtcfgLeave, EscWithoutChangesClearsTheScreenAndThanksTheUser) {
  HtcfgMachine machine({.resident = Resident::current});
  machine.press(key::escape);
  machine.run();

  ASSERT_TRUE(machine.ended());
  EXPECT_EQ(machine.exit_status(), 0);
  EXPECT_EQ(machine.standard_output, "Thank you for using HUETRACE & HUETRACE CONFIG\n\n");
  for (int row = 0; row < 25; ++row) {
    expect_text(machine, 0, row, std::string(80, ' '), 0x07);
  }
  EXPECT_EQ(machine.hardware_cursor(), (std::pair{0, 24}));
  EXPECT_FALSE(machine.htcfg.writer.state.cursor_hidden);
}

struct LeaveCase {
  const char* name;
  KeyCode answer;
  bool leaves;
};

class HtcfgLeaveWithChanges : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(HtcfgLeaveWithChanges, AsksAndLeavesOnlyOnYes) {
  const LeaveCase& leave = GetParam();
  HtcfgMachine machine;
  // A change on LPTx, then Esc from there.
  machine.press({key::down, key::down, key::down, '+', key::escape})
      .then([&] { expect_text(machine, 49, 21, "EXIT: Lose changes ?", 0x0C); })
      .press(leave.answer)
      .then_if_running([&] {
        // Refused: the message goes and Magnify, not LPTx, is the current option again.
        expect_text(machine, 49, 21, std::string(24, ' '), 0x03);
        EXPECT_EQ(machine.htcfg.current_option, 0);
        EXPECT_EQ(machine.attribute(5, 7), 0x7F);
        EXPECT_EQ(machine.attribute(5, 10), 0x03);
      });
  machine.run();
  EXPECT_EQ(machine.ended(), leave.leaves);
  if (leave.leaves) {
    EXPECT_EQ(machine.exit_status(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, HtcfgLeaveWithChanges,
                         ::testing::Values(LeaveCase{"upper_y", 'Y', true},
                                           LeaveCase{"lower_y", 'y', true},
                                           LeaveCase{"n", 'n', false},
                                           LeaveCase{"esc", key::escape, false}),
                         testing::CaseName());

TEST(HtcfgMonochrome, AttributesAreReducedAndHighlightsStayDistinct) {
  HtcfgMachine machine({.monochrome = true});
  machine.then([&] {
    EXPECT_EQ(machine.attribute(5, 7), 0x0F) << "highlighted Magnify";
    EXPECT_EQ(machine.attribute(5, 8), 0x07) << "normal option line";
    EXPECT_EQ(machine.attribute(0, 0), 0x0F) << "frame";
    EXPECT_EQ(machine.attribute(49, 21), 0x0F) << "message";
    for (int colour = 0; colour < 8; ++colour)
      EXPECT_EQ(machine.attribute(38, 8 + colour), 0x07) << "colour block " << colour;
  });
  machine.run();
}

// draw_box on its own: clipping at column 79, separators, titles.
class DrawBox : public ::testing::Test {
 protected:
  DrawBox() : htcfg(pc.start_program<HtcfgState>("")) {
    screen_init(pc, htcfg.writer, WriterForm::utility);
  }
  std::uint8_t at(int col, int row, int byte = 0) const {
    return pc.memory().read_byte(
        FarPtr{static_cast<std::uint16_t>((row * 80 + col) * 2 + byte), 0xB800});
  }
  Pc pc;
  HtcfgState& htcfg;
};

TEST_F(DrawBox, ARunPastColumn79EndsWithItsCornerOnColumn79) {
  put(pc, htcfg, screen_text(screen_code::set_attribute(0x1F)));
  draw_box(pc, htcfg, 1, 1, 78, 23, 0, 0);  // the last opening box
  EXPECT_EQ(at(1, 1), top_left);
  EXPECT_EQ(at(78, 1), horizontal);
  EXPECT_EQ(at(79, 1), top_right);
  EXPECT_EQ(at(79, 12), vertical);
  EXPECT_EQ(at(78, 12), ' ');
  EXPECT_EQ(at(79, 23), bottom_right);
  EXPECT_EQ(at(79, 23, 1), 0x1F);
  EXPECT_EQ(at(0, 12), ' ') << "nothing wraps to the next row";
  EXPECT_EQ(at(0, 12, 1), 0x07);
}

TEST_F(DrawBox, SeparatorsAndTitles) {
  put(pc, htcfg, screen_text(screen_code::set_attribute(0x0F)));
  draw_box(pc, htcfg, 10, 2, 5, 8, 1, 4, " T ");
  // Separator 1 gives no tee; 4 gives one on row 2 + 4.
  EXPECT_EQ(at(10, 3), vertical);
  EXPECT_EQ(at(10, 6), tee_left);
  EXPECT_EQ(at(13, 6), horizontal);
  EXPECT_EQ(at(16, 6), tee_right);
  EXPECT_EQ(at(16, 9), bottom_right);
  EXPECT_EQ(at(10, 10), ' ');
  EXPECT_EQ(at(12, 2), ' ');
  EXPECT_EQ(at(13, 2), 'T');
  EXPECT_EQ(at(13, 2, 1), 0x07);
  EXPECT_EQ(htcfg.writer.state.attribute, 0x07);

  put(pc, htcfg, screen_text(screen_code::set_attribute(0x1F)));
  draw_box(pc, htcfg, 40, 2, 3, 3, 0, 0);
  EXPECT_EQ(htcfg.writer.state.attribute, 0x1F) << "no title leaves the attribute";
  draw_box(pc, htcfg, 50, 2, 3, 3, 0, 0, "");
  EXPECT_EQ(at(52, 2), horizontal) << "an empty title writes nothing";
  EXPECT_EQ(htcfg.writer.state.attribute, 0x07) << "but leaves the title attribute";
}

}  // namespace
}  // namespace huetrace::htcfg_test
