// SPDX-License-Identifier: MIT
#include "pc/common/screen/screen_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/pc/common/screen/writer_machine.h"

namespace huetrace::screen_test {
namespace {

enum Setup { utility, utility_on_monochrome, installer, installer_on_monochrome };

struct WriterCase {
  const char* name;
  Setup setup;
  std::vector<Run> before;  // on a blank screen, written straight into video memory
  std::vector<std::uint8_t> text;
  std::vector<Run> after;  // on a blank screen
  CursorPosition cursor;
};

const std::vector<WriterCase>& writer_cases() {
  static const std::vector<WriterCase> cases = {
      {"characters past the last column overwrite it",
       utility,
       {},
       text(move_to(78, 0), "ABC"),
       {{78, 0, "AC"}},
       {79, 0}},
      {"repeat count 0 fills the rest of the row",
       utility,
       {},
       text(move_to(10, 3), set_attribute(0x1E), repeat(0, 'x')),
       {{10, 3, repeated(70, 'x'), 0x1E}},
       {79, 3}},
      {"repeat past the row's end stops there, control-range glyphs included",
       utility,
       {},
       text(move_to(75, 4), repeat(9, cp437::up_arrow)),
       {{75, 4, repeated(5, 0x18)}},
       {79, 4}},
      {"repeat inside the row moves past the run",
       utility,
       {},
       text(move_to(2, 5), repeat(3, '-'), "|"),
       {{2, 5, "---|"}},
       {6, 5}},
      {"0x0B 0x64 0x64 goes to the bottom right corner",
       utility,
       {},
       text(move_to(0x64, 0x64), "Z"),
       {{79, 24, "Z"}},
       {79, 24}},
      {"an argument of 0x00 does not end the text",
       utility,
       {},
       text(set_attribute(0x00), "A", move_to(0, 1), set_attribute(0x70), "B"),
       {{0, 0, "A", 0x00}, {0, 1, "B", 0x70}},
       {1, 1}},
      {"an end code ends the text", utility, {}, text("A", end, "B"), {{0, 0, "A"}}, {1, 0}},
      {"a code whose arguments the text cuts off is not run",
       utility,
       {},
       text("A", ScreenCode::move_to, std::uint8_t{5}),
       {{0, 0, "A"}},
       {1, 0}},
      {"monochrome reduces attributes to intensity and blink",
       utility_on_monochrome,
       {},
       text(set_attribute(0x7F), "a", set_attribute(0x1E), "b", set_attribute(0x03), "c",
            set_attribute(0x13), "d", set_attribute(0x8C), "e"),
       {{0, 0, "a", 0x0F},
        {1, 0, "b", 0x0F},
        {2, 0, "c", 0x07},
        {3, 0, "d", 0x07},
        {4, 0, "e", 0x8F}},
       {5, 0}},
      {"monochrome leaves a rectangle's attribute unreduced",
       utility_on_monochrome,
       {},
       text(move_to(1, 1), paint_rectangle(0x7F, 3, 2)),
       {{1, 1, "   ", 0x7F}, {1, 2, "   ", 0x7F}},
       {1, 1}},
      {"the installer form never reduces, not even on monochrome",
       installer_on_monochrome,
       {},
       text(set_attribute(0x7F), "a"),
       {{0, 0, "a", 0x7F}},
       {1, 0}},
      {"a rectangle of 0 by 0 reaches the screen's corner and keeps the characters",
       utility,
       {{75, 22, "p"}},
       text(move_to(70, 20), paint_rectangle(0x4E, 0, 0)),
       {{70, 20, repeated(10, ' '), 0x4E},
        {70, 21, repeated(10, ' '), 0x4E},
        {70, 22, "     p    ", 0x4E},
        {70, 23, repeated(10, ' '), 0x4E},
        {70, 24, repeated(10, ' '), 0x4E}},
       {70, 20}},
      {"line feed on the bottom row scrolls the screen up",
       utility,
       {{0, 0, repeated(80, 'T'), 0x1F}, {0, 12, "M", 0x1F}, {0, 24, repeated(80, 'B'), 0x1F}},
       text(move_to(5, 24), line_feed),
       {{0, 11, "M", 0x1F}, {0, 23, repeated(80, 'B'), 0x1F}},
       {5, 24}},
      {"line feed on the bottom row scrolls only the window columns",
       utility,
       {{0, 24, repeated(80, 'B'), 0x1F}},
       text(set_window(10, 19), move_to(0, 24), line_feed),
       {{10, 23, repeated(10, 'B'), 0x1F},
        {0, 24, repeated(10, 'B'), 0x1F},
        {20, 24, repeated(60, 'B'), 0x1F}},
       {0, 24}},
      {"line feed above the bottom row moves down, the column stays",
       utility,
       {},
       text(move_to(7, 3), line_feed, "L"),
       {{7, 4, "L"}},
       {8, 4}},
      {"code 0x04 with 0 on row 10 blanks the rest of it and every row below",
       utility,
       filled_rows(0, 24, 'X', 0x1F),
       text(move_to(30, 10), clear_rows(0)),
       joined(filled_rows(0, 9, 'X', 0x1F), {{0, 10, repeated(30, 'X'), 0x1F}}),
       {30, 10}},
      {"code 0x04 with 3 blanks the rest of the row and two rows below",
       utility,
       filled_rows(0, 24, 'X', 0x1F),
       text(move_to(30, 10), clear_rows(3)),
       joined(
           filled_rows(0, 24, 'X', 0x1F),
           {{30, 10, repeated(50, ' ')}, {0, 11, repeated(80, ' ')}, {0, 12, repeated(80, ' ')}}),
       {30, 10}},
      {"home then code 0x04 with 25 clears the whole screen",
       utility,
       filled_rows(0, 24, 'X', 0x1F),
       text(move_to(40, 12), home, clear_rows(25)),
       {},
       {0, 0}},
      {"code 0x19 blanks window rows in the current attribute",
       utility,
       filled_rows(0, 24, 'X', 0x1F),
       text(set_attribute(0x1E), set_window(5, 9), blank_rows(2, 2)),
       joined(filled_rows(0, 24, 'X', 0x1F), {{5, 2, "     ", 0x1E}, {5, 3, "     ", 0x1E}}),
       {0, 0}},
      {"the installer form's code 0x19 blanks in the normal attribute",
       installer,
       filled_rows(0, 24, 'X', 0x1F),
       text(set_attribute(0x1E), set_window(5, 9), blank_rows(2, 2)),
       joined(filled_rows(0, 24, 'X', 0x1F), {{5, 2, "     "}, {5, 3, "     "}}),
       {0, 0}},
      {"code 0x19 stops at the bottom row, and does nothing from below it",
       utility,
       filled_rows(0, 24, 'X', 0x1F),
       text(blank_rows(23, 10), blank_rows(25, 1)),
       joined(filled_rows(0, 24, 'X', 0x1F),
              {{0, 23, repeated(80, ' ')}, {0, 24, repeated(80, ' ')}}),
       {0, 0}},
      {"codes 0x01 and 0x02 scroll window rows by one line",
       utility,
       {{0, 5, "5"}, {0, 6, "6"}, {0, 7, "7"}, {0, 15, "5"}, {0, 16, "6"}, {0, 17, "7"}},
       text(scroll_up(5, 3), scroll_down(15, 3)),
       {{0, 5, "6"}, {0, 6, "7"}, {0, 16, "5"}, {0, 17, "6"}},
       {0, 0}},
      {"code 0x03 blanks to the row's end and leaves the cursor",
       utility,
       {{0, 2, repeated(80, 'R'), 0x1F}},
       text(move_to(60, 2), clear_to_row_end, "e"),
       {{0, 2, repeated(60, 'R'), 0x1F}, {60, 2, "e"}},
       {61, 2}},
      {"cursor moves stop at the screen's edges",
       utility,
       {},
       text(home, up, left, backspace, "a", move_to(79, 24), down, right, "z", move_to(10, 6), left,
            backspace, up, right, "w"),
       {{0, 0, "a"}, {79, 24, "z"}, {9, 5, "w"}},
       {10, 5}},
      {"tab goes to the next multiple of 8, at most column 79",
       utility,
       {},
       text("A", tab, "B", move_to(8, 1), tab, "C", move_to(77, 2), tab, "D", carriage_return, "E"),
       {{0, 0, "A"}, {8, 0, "B"}, {16, 1, "C"}, {0, 2, "E"}, {79, 2, "D"}},
       {1, 2}},
      {"codes 0x0E and 0x0F come back to the saved place",
       utility,
       {},
       text(move_to(4, 4), save_cursor, move_to(50, 20), "x", restore_cursor, "y"),
       {{50, 20, "x"}, {4, 4, "y"}},
       {5, 4}},
      {"a window with right column 80 or left not below right is refused",
       utility,
       {{0, 24, repeated(80, 'B'), 0x1F}},
       text(set_window(10, 80), set_window(20, 20), move_to(0, 24), line_feed),
       {{0, 23, repeated(80, 'B'), 0x1F}},
       {0, 24}},
  };
  return cases;
}

TEST(ScreenWriter, EdgeCasesCellByCell) {
  for (const WriterCase& c : writer_cases()) {
    SCOPED_TRACE(c.name);
    const bool installer_form = c.setup == installer || c.setup == installer_on_monochrome;
    WriterMachine machine(installer_form ? WriterForm::installer : WriterForm::utility,
                          c.setup == utility_on_monochrome || c.setup == installer_on_monochrome);
    machine.fill(c.before);
    const CursorPosition cursor = machine.put(c.text);
    expect_screen(machine.cells(), expected_cells(c.after));
    EXPECT_EQ(cursor, c.cursor);
    EXPECT_EQ(machine.writer().state.cursor, c.cursor);
  }
}

}  // namespace
}  // namespace huetrace::screen_test
