// SPDX-License-Identifier: MIT
// The colour mapping editor: its cursor over three columns, the ink steps, the Screen column, the
// F2 highlight and the commands it serves.
#include <gtest/gtest.h>

#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/htcfg/htcfg_machine.h"

namespace huetrace::htcfg_test {
namespace {

constexpr int ink_column_start[] = {46, 56, 66};

// Exactly one ink entry, (column, row), is in the cursor attribute.
void expect_ink_cursor(const HtcfgMachine& machine, int column, int row) {
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < (c == 1 ? 4 : 8); ++r) {
      const bool cursor = c == column && r == row;
      for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(machine.attribute(ink_column_start[c] + i, 8 + r), cursor ? 0x7F : 0x03)
            << "column " << c << ", row " << r;
      }
    }
  }
}

struct CursorCase {
  const char* name;
  std::vector<KeyCode> keys;
  int column, row;
};

class EditorCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(EditorCursor, EndsOnItsEntry) {
  const CursorCase& tested = GetParam();
  HtcfgMachine machine;
  machine.press(key::f2);
  for (KeyCode key : tested.keys)
    machine.press(key);
  machine.then([&] {
    EXPECT_EQ(machine.htcfg.edit_column, tested.column);
    EXPECT_EQ(machine.htcfg.edit_row, tested.row);
    expect_ink_cursor(machine, tested.column, tested.row);
  });
  machine.run();
}

constexpr KeyCode up = key::up, down = key::down, left = key::left, right = key::right;

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorCursor,
    ::testing::Values(
        CursorCase{"starts_on_text_row_0", {}, 0, 0}, CursorCase{"up_from_row_0_wraps", {up}, 0, 7},
        CursorCase{"down_from_row_7_wraps", {up, down}, 0, 0},
        CursorCase{"cga_up_from_row_0", {right, up}, 1, 3},
        CursorCase{"cga_down_from_row_3", {right, up, down}, 1, 0},
        CursorCase{"cga_page_down", {right, key::page_down}, 1, 3},
        CursorCase{"text_page_down", {key::page_down}, 0, 7},
        CursorCase{"page_up", {key::end, key::page_up}, 2, 0}, CursorCase{"end", {key::end}, 2, 7},
        CursorCase{"end_left_passes_over_cga", {key::end, left}, 0, 7},
        CursorCase{"end_left_left_wraps_to_ega", {key::end, left, left}, 2, 7},
        CursorCase{"home_right_right", {key::end, key::home, right, right}, 2, 0},
        CursorCase{"home_right", {key::home, right}, 1, 0},
        CursorCase{"right_from_text_row_5", {down, down, down, down, down, right}, 2, 5},
        CursorCase{"left_from_ega_row_5", {down, down, down, down, down, right, left}, 0, 5},
        CursorCase{"left_from_text_row_0_wraps", {left}, 2, 0},
        CursorCase{"right_from_ega_wraps", {left, right}, 0, 0},
        CursorCase{"other_keys_stay", {down, key::f2, key::insert, 'x', key::f3}, 0, 1}),
    testing::CaseName());

TEST(ColourEditor, ScreenColumnShowsEachColourAndItsArrow) {
  HtcfgMachine machine;
  machine.then([&] {
    for (int colour = 0; colour < 8; ++colour) {
      const int row = 8 + colour;
      EXPECT_EQ(machine.character(36, row), '0' + colour);
      EXPECT_EQ(machine.attribute(36, row), 0x03);
      EXPECT_EQ(machine.character(38, row), 0xDB);
      EXPECT_EQ(machine.attribute(38, row), colour);
      EXPECT_EQ(machine.text(39, row, 3), " ->");
      EXPECT_EQ(machine.attribute(41, row), 0x07);
    }
    EXPECT_EQ(machine.text(56, 12, 7), "       ") << "the Cga column has four rows";
  });
  machine.run();
}

TEST(ColourEditor, PlusWalksTheInksToWhiteAndStopsThere) {
  HtcfgMachine machine;
  const char* names[] = {"Magenta", "Cyan   ", "Violet ", "Yellow ", "Orange ",
                         "Green  ", "Brown  ", "White  ", "White  "};
  machine.press(key::f2);
  for (const char* name : names) {
    machine.press('+').then([&machine, name] { EXPECT_EQ(machine.text(46, 8, 7), name); });
  }
  machine.press('-').then([&] { EXPECT_EQ(machine.text(46, 8, 7), "Brown  "); });
  machine.press({key::escape, key::escape}).then([&] {
    EXPECT_EQ(machine.text(49, 21, 20), "EXIT: Lose changes ?");
  });
  machine.run();
  EXPECT_EQ(machine.htcfg.work_block.text_inks[0], ink::brown);
}

TEST(ColourEditor, MinusOnBlackStaysButStillCountsAsAChange) {
  HtcfgMachine machine({.resident = Resident::current});
  machine.press({key::f2, '-'}).then([&] {
    EXPECT_EQ(machine.text(46, 8, 7), "Black  ");
    EXPECT_EQ(machine.htcfg.unsaved_changes, 0xFF);
  });
  machine.run();
}

TEST(ColourEditor, EachColumnEditsItsOwnMap) {
  HtcfgMachine machine;
  machine.press({key::f2, down, '+', right, '-', right, down, down, down, '+', key::escape});
  machine.run();
  SettingsBlock expected = default_block;
  expected.text_inks[1] = ink::yellow;  // Violet + 1
  expected.cga_inks[1] = ink::cyan;     // Violet - 1
  expected.ega_inks[4] = ink::green;    // Orange + 1
  EXPECT_EQ(settings_bytes(machine.htcfg.work_block), settings_bytes(expected));
}

TEST(ColourEditor, UnnamedInkCodesShowQuestionMarksAndStepDownToWhite) {
  SettingsBlock block = builtin_block;
  block.ega_inks[2] = 9;
  HtcfgMachine machine({.resident = Resident::current, .resident_settings = block});
  machine.then([&] { EXPECT_EQ(machine.text(66, 10, 7), "???????"); })
      .press({key::f2, key::end, key::page_up, down, down, '+'})
      .then([&] { EXPECT_EQ(machine.text(66, 10, 7), "???????"); })
      .press('-')
      .then([&] { EXPECT_EQ(machine.text(66, 10, 7), "White  "); });
  machine.run();
}

TEST(ColourEditor, F2IsHighlightedWhileItRunsAndTheCursorIsKeptBetweenRuns) {
  HtcfgMachine machine;
  machine.press({key::f2, right, down})
      .then([&] { EXPECT_EQ(machine.attribute(24, 19), 0x7F); })
      .press(key::escape)
      .then([&] {
        EXPECT_EQ(machine.attribute(24, 19), 0x03);
        expect_ink_cursor(machine, -1, -1);
        EXPECT_EQ(machine.attribute(5, 7), 0x7F) << "back in the option panel on Magnify";
      })
      .press(key::f2)
      .then([&] { expect_ink_cursor(machine, 1, 1); });
  machine.run();
}

TEST(ColourEditor, HelpInsideTheEditorRestoresTheCursorAndTheF2Highlight) {
  HtcfgMachine machine;
  machine.press({key::f2, key::end, key::f1})
      .then([&] { EXPECT_EQ(machine.text(2, 3, 6), " HELP "); })
      .press('-')
      .then([&] {
        expect_ink_cursor(machine, 2, 7);
        EXPECT_EQ(machine.attribute(24, 19), 0x7F);
        EXPECT_EQ(machine.text(66, 15, 7), "White  ") << "the key that closed help did nothing";
      });
  machine.run();
}

TEST(ColourEditor, LoadInsideTheEditorShowsTheInksAndBringsBackCursorAndHighlight) {
  HtcfgMachine machine;
  SettingsBlock saved = default_block;
  saved.cga_inks[2] = ink::orange;
  machine.write_file("INKS.CFG", file_bytes(saved));
  machine.press({key::f2, right, down, key::f5}).type("INKS.CFG").press(key::enter).then([&] {
    EXPECT_EQ(machine.text(49, 21, 8), "Loaded !");
    EXPECT_EQ(machine.text(56, 10, 7), "Orange ");
    EXPECT_EQ(machine.attribute(24, 19), 0x7F);
    EXPECT_EQ(machine.attribute(6, 20), 0x03) << "F5 back to normal";
    expect_ink_cursor(machine, 1, 1);
  });
  machine.run();
}

TEST(ColourEditor, CommandsInsideTheEditorClearTheMessageLineFirst) {
  HtcfgMachine machine;
  machine.press({key::f2, key::f10})
      .then([&] {
        EXPECT_EQ(machine.text(49, 21, 21), "HUETRACE not resident");
        EXPECT_EQ(machine.attribute(24, 21), 0x03) << "F10 back to normal";
        EXPECT_EQ(machine.attribute(24, 19), 0x7F);
      })
      .press(key::f5)
      .then([&] { EXPECT_EQ(machine.text(49, 21, 24), std::string(24, ' ')); });
  machine.run();
}

}  // namespace
}  // namespace huetrace::htcfg_test
