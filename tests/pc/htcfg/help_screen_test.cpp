// SPDX-License-Identifier: MIT
// The help window: its frame and 20 lines, the key that closes it, and the screen it gives back.
#include <gtest/gtest.h>

#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/htcfg/htcfg_machine.h"

namespace huetrace::htcfg_test {
namespace {

const std::string help_lines[20] = {
    "",
    "To edit colour mapping press <F2> then cursor to column reqd, then + & -",
    "keys to select printed colour for given screen colour.",
    "Opts :",
    "   MAGNIFY     - The graphic image can be printed 1,2,3,4,6 times bigger",
    "   B/W INVERT  - To improve printout use another colour as backgrnd",
    "   LANDSCAPE   - Force use of sideways printing (else auto select on 132/80)",
    "   LPTx        - Specify the location of printer port to use",
    "   132 COL     - your printer width determines when to force LANDSCAPE mode.",
    "   PRINT HEAD  - En/Disable header on print out ",
    "   CGA/EGA INV - Define colour to use as backgrnd for 2 above",
    "   ACTIVATE    - Define Hot key which requests screen dump",
    "",
    "To load/store config files to/from disk - <F5>,<F6> keys access file mode",
    "these files can be used to config HUETRACE at load time ie HT test.cfg",
    "",
    "To reset all option to default state use <F9>",
    "",
    "To dynamically update the current copy of HUETRACE (in memory) use <F10>",
    "",
};

TEST(HelpScreen, ShowsItsWindowAndLinesBelowTheTitleRows) {
  HtcfgMachine machine;
  std::vector<std::uint8_t> before;
  machine.then([&] { before = machine.cells(); }).press(key::f1).then([&] {
    EXPECT_EQ(machine.character(0, 3), 0xC9);
    EXPECT_EQ(machine.character(79, 3), 0xBB);
    EXPECT_EQ(machine.character(0, 24), 0xC8);
    EXPECT_EQ(machine.character(79, 24), 0xBC);
    EXPECT_EQ(machine.attribute(79, 24), 0x1F);
    EXPECT_EQ(machine.text(2, 3, 6), " HELP ");
    EXPECT_EQ(machine.attribute(2, 3), 0x07);
    for (int i = 0; i < 20; ++i) {
      const int row = 4 + i;
      const std::string& line = help_lines[i];
      EXPECT_EQ(machine.text(2, row, line.size()), line) << "row " << row;
      for (int col = 2; col < 2 + static_cast<int>(line.size()); ++col)
        EXPECT_EQ(machine.attribute(col, row), 0x13) << col << ", " << row;
      // The rest of the row up to the frame is blank blue: no line is cut.
      for (int col = 2 + static_cast<int>(line.size()); col < 79; ++col) {
        EXPECT_EQ(machine.character(col, row), ' ') << col << ", " << row;
        EXPECT_EQ(machine.attribute(col, row), 0x1F) << col << ", " << row;
      }
    }
    const std::vector<std::uint8_t> now = machine.cells();
    EXPECT_TRUE(std::equal(now.begin(), now.begin() + 3 * 160, before.begin()))
        << "rows 0 to 2 stay visible";
  });
  machine.run();
}

struct CloseCase {
  const char* name;
  KeyCode key;
};

class HelpClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(HelpClose, AnyKeyClosesItAndIsConsumed) {
  HtcfgMachine machine;
  std::vector<std::uint8_t> before;
  WriterState writer_before;
  machine.press(key::down)
      .then([&] {
        before = machine.cells();
        writer_before = machine.htcfg.writer.state;
      })
      .press({key::right, key::f1, GetParam().key})
      .then([&] {
        // Dispatching F1 only cleared the message line, which was blank already.
        EXPECT_EQ(machine.cells(), before);
        EXPECT_EQ(machine.htcfg.writer.state, writer_before);
        EXPECT_EQ(machine.htcfg.current_option, 1);
        EXPECT_EQ(machine.htcfg.unsaved_changes, 0);
      });
  machine.run();
  EXPECT_FALSE(machine.ended());
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpClose,
                         ::testing::Values(CloseCase{"escape", key::escape}, CloseCase{"plus", '+'},
                                           CloseCase{"f1", key::f1}, CloseCase{"down", key::down},
                                           CloseCase{"letter", 'q'}),
                         testing::CaseName());

TEST(HelpScreen, AnUnknownExtendedKeyDoesNotCloseIt) {
  HtcfgMachine machine;
  machine.press(key::f1).press_raw({0x1E, 0}).then([&] {  // Alt+A
    EXPECT_EQ(machine.text(2, 3, 6), " HELP ");
  });
  machine.run();
}

TEST(HelpScreen, OpenedOverAMessageLeavesTheMessageLineBlank) {
  HtcfgMachine machine;
  machine.then([&] { EXPECT_EQ(machine.text(49, 21, 21), "HUETRACE not resident"); })
      .press({key::f1, 'x'})
      .then([&] { EXPECT_EQ(machine.text(49, 21, 24), std::string(24, ' ')); });
  machine.run();
}

}  // namespace
}  // namespace huetrace::htcfg_test
