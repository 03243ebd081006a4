// SPDX-License-Identifier: MIT
// The nine options: their lines, and what "+" and "-" do to each, bounds and odd values included.
#include <gtest/gtest.h>

#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/htcfg/htcfg_machine.h"

namespace huetrace::htcfg_test {
namespace {

struct OptionCase {
  const char* name;
  int option;  // index, which is also row 7 + index
  std::function<void(SettingsBlock&)> start;
  std::string keys;                               // of "+" and "-"
  std::vector<std::string> lines;                 // the option's line after each key
  std::function<bool(const SettingsBlock&)> end;  // the block afterwards
};

SettingsBlock with(const std::function<void(SettingsBlock&)>& change) {
  SettingsBlock block = builtin_block;
  change(block);
  return block;
}

class OptionSteps : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionSteps, ChangeTheLineAndTheBlock) {
  const OptionCase& tested = GetParam();
  HtcfgMachine machine({.resident = Resident::current, .resident_settings = with(tested.start)});
  for (int i = 0; i < tested.option; ++i)
    machine.press(key::down);
  for (std::size_t i = 0; i < tested.keys.size(); ++i) {
    machine.press(static_cast<std::uint8_t>(tested.keys[i])).then([&, i] {
      const std::string& line = tested.lines[i];
      EXPECT_EQ(machine.text(5, 7 + tested.option, line.size()), line) << "after key " << i + 1;
      EXPECT_EQ(machine.attribute(5 + static_cast<int>(line.size()) - 1, 7 + tested.option), 0x7F);
      EXPECT_EQ(machine.htcfg.unsaved_changes, 0xFF) << "every + and - marks a change";
    });
  }
  machine.run();
  EXPECT_TRUE(tested.end(machine.htcfg.work_block));
}

const auto magnify_is = [](int value) {
  return [value](const SettingsBlock& b) { return b.magnify == value; };
};
const auto set_magnify = [](int value) {
  return [value](SettingsBlock& b) { b.magnify = static_cast<std::uint8_t>(value); };
};
const auto options_are = [](std::uint8_t value) {
  return [value](const SettingsBlock& b) { return b.options == value; };
};

const OptionCase option_cases[] = {
    {"magnify_up_steps_over_5",
     0,
     set_magnify(1),
     "+++++",
     {" Magnify      X : 2 ", " Magnify      X : 3 ", " Magnify      X : 4 ",
      " Magnify      X : 6 ", " Magnify      X : 6 "},
     magnify_is(6)},
    {"magnify_down_steps_over_5",
     0,
     set_magnify(6),
     "-----",
     {" Magnify      X : 4 ", " Magnify      X : 3 ", " Magnify      X : 2 ",
      " Magnify      X : 1 ", " Magnify      X : 1 "},
     magnify_is(1)},
    {"magnify_5_up", 0, set_magnify(5), "+", {" Magnify      X : 6 "}, magnify_is(6)},
    {"magnify_5_down", 0, set_magnify(5), "-", {" Magnify      X : 4 "}, magnify_is(4)},
    {"magnify_0_up", 0, set_magnify(0), "+", {" Magnify      X : 1 "}, magnify_is(1)},
    {"magnify_9_down", 0, set_magnify(9), "-", {" Magnify      X : 6 "}, magnify_is(6)},
    {"magnify_9_up_stays", 0, set_magnify(9), "+", {" Magnify      X : 9 "}, magnify_is(9)},
    // A byte above 127 is negative to the bounds, so it is below the whole sequence.
    {"magnify_negative_up", 0, set_magnify(0xFE), "+", {" Magnify      X : 1 "}, magnify_is(1)},
    {"bw_invert_flips_with_either_key",
     1,
     [](SettingsBlock& b) { b.options = 0x80; },
     "+-",
     {" Black/White inv: Yes", " Black/White inv: No "},
     options_are(0x80)},
    {"landscape",
     2,
     [](SettingsBlock& b) { b.options = 0x20; },
     "-",
     {" Landscape      : No "},
     options_are(0x00)},
    {"lptx_up_to_2",
     3,
     [](SettingsBlock& b) { b.lpt_port = 1; },
     "++",
     {" LPTx:          : 2 ", " LPTx:          : 2 "},
     [](const SettingsBlock& b) { return b.lpt_port == 2; }},
    {"lptx_down_to_0",
     3,
     [](SettingsBlock& b) { b.lpt_port = 1; },
     "--",
     {" LPTx:          : 0 ", " LPTx:          : 0 "},
     [](const SettingsBlock& b) { return b.lpt_port == 0; }},
    {"wide_printer",
     4,
     [](SettingsBlock& b) { b.options = 0x85; },
     "+",
     {" 132 Col Printer: Yes"},
     options_are(0xC5)},
    {"print_header_shows_no_header_inverted",
     5,
     [](SettingsBlock& b) { b.options = 0x01; },
     "+-",
     {" Print Header   : Yes", " Print Header   : No "},
     options_are(0x01)},
    {"cga_inverse_up_to_7",
     6,
     [](SettingsBlock& b) { b.cga_inverse = 6; },
     "++",
     {" CGA Inverse    : 7 ", " CGA Inverse    : 7 "},
     [](const SettingsBlock& b) { return b.cga_inverse == 7; }},
    {"ega_inverse_down_to_0",
     7,
     [](SettingsBlock& b) { b.ega_inverse = 1; },
     "--",
     {" EGA Inverse    : 0 ", " EGA Inverse    : 0 "},
     [](const SettingsBlock& b) { return b.ega_inverse == 0; }},
    {"activate_key_up_without_wrap",
     8,
     [](SettingsBlock& b) { b.hot_key = 0; },
     "++++",
     {" Activate Key   :LSHF ", " Activate Key   :RSHF ", " Activate Key   : ALT ",
      " Activate Key   : ALT "},
     [](const SettingsBlock& b) { return b.hot_key == 3; }},
    {"activate_key_down_to_ctrl",
     8,
     [](SettingsBlock& b) { b.hot_key = 1; },
     "--",
     {" Activate Key   :CTRL ", " Activate Key   :CTRL "},
     [](const SettingsBlock& b) { return b.hot_key == 0; }},
    {"activate_key_past_the_table",
     8,
     [](SettingsBlock& b) { b.hot_key = 5; },
     "+--",
     {" Activate Key   :???? ", " Activate Key   :???? ", " Activate Key   : ALT "},
     [](const SettingsBlock& b) { return b.hot_key == 3; }},
};

INSTANTIATE_TEST_SUITE_P(Options, OptionSteps, ::testing::ValuesIn(option_cases),
                         testing::CaseName());

TEST(OptionLines, ShowTheValuesOfTheBlock) {
  SettingsBlock block = builtin_block;
  block.options = 0x04 | 0x20 | 0x40 | 0x01;
  block.magnify = 4;
  block.lpt_port = 2;
  block.cga_inverse = 0;
  block.ega_inverse = 5;
  block.hot_key = 3;
  HtcfgMachine machine({.resident = Resident::current, .resident_settings = block});
  machine.press(key::end).then([&] {
    const std::string lines[] = {
        " Magnify      X : 4 ", " Black/White inv: Yes", " Landscape      : Yes",
        " LPTx:          : 2 ", " 132 Col Printer: Yes", " Print Header   : No ",
        " CGA Inverse    : 0 ", " EGA Inverse    : 5 ",  " Activate Key   : ALT "};
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(machine.text(5, 7 + i, lines[i].size()), lines[i]) << "option " << i;
      if (lines[i].size() < 22) {
        EXPECT_EQ(machine.character(5 + static_cast<int>(lines[i].size()), 7 + i), ' ')
            << "option " << i << " is not padded to the box";
        EXPECT_EQ(machine.attribute(5 + static_cast<int>(lines[i].size()), 7 + i), 0x0F);
      }
    }
  });
  machine.run();
}

TEST(OptionEdits, AnEditAtItsBoundStillMakesLeavingAsk) {
  HtcfgMachine machine({.resident = Resident::current});
  machine.press({key::down, key::down, key::down, '-', key::escape});  // LPTx is already 0
  machine.run();
  EXPECT_FALSE(machine.ended());
  EXPECT_EQ(machine.text(49, 21, 20), "EXIT: Lose changes ?");
  EXPECT_EQ(machine.htcfg.work_block.lpt_port, 0);
}

}  // namespace
}  // namespace huetrace::htcfg_test
