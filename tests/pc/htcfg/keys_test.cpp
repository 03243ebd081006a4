// SPDX-License-Identifier: MIT
// The key reader's codes and the moves between options that dispatch_key makes.
#include <gtest/gtest.h>

#include "pc/htcfg/console.h"
#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/htcfg/htcfg_machine.h"

namespace huetrace::htcfg_test {
namespace {

struct KeyCase {
  const char* name;
  Keystroke keystroke;
  KeyCode code;
};

class ReadKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ReadKey, GivesTheCodeOfItsTable) {
  Pc pc;
  pc.start_program<HtcfgState>("");
  const KeyCase& tested = GetParam();
  pc.type_keystroke(tested.keystroke.scan_code, tested.keystroke.character);
  EXPECT_EQ(read_key(pc), tested.code);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReadKey,
    ::testing::Values(KeyCase{"letter", {0x1E, 'a'}, 'a'}, KeyCase{"escape", {0x01, 27}, 27},
                      KeyCase{"enter", {0x1C, 13}, 13}, KeyCase{"backspace", {0x0E, 8}, 8},
                      KeyCase{"graphic_character", {0, 0xB2}, 0xB2}, KeyCase{"up", {0x48, 0}, 256},
                      KeyCase{"down", {0x50, 0}, 257}, KeyCase{"left", {0x4B, 0}, 258},
                      KeyCase{"right", {0x4D, 0}, 259}, KeyCase{"home", {0x47, 0}, 260},
                      KeyCase{"end", {0x4F, 0}, 261}, KeyCase{"page_up", {0x49, 0}, 262},
                      KeyCase{"page_down", {0x51, 0}, 263}, KeyCase{"f1", {0x3B, 0}, 264},
                      KeyCase{"f4", {0x3E, 0}, 267}, KeyCase{"f10", {0x44, 0}, 273},
                      KeyCase{"insert", {0x52, 0}, 274}, KeyCase{"delete", {0x53, 0}, 275},
                      KeyCase{"extended_escape", {0x01, 0}, 27},
                      KeyCase{"keypad_minus", {0x4A, 0}, 45},
                      KeyCase{"keypad_plus", {0x4E, 0}, 43}),
    testing::CaseName());

TEST(ReadKeyUnknown, ExtendedKeysOutsideTheTableArePassedOver) {
  Pc pc;
  pc.start_program<HtcfgState>("");
  pc.type_keystroke(0x1E, 0);  // Alt+A
  pc.type_keystroke(0x85, 0);  // F11
  pc.type_keystroke(0x39, ' ');
  EXPECT_EQ(read_key(pc), ' ');
}

struct MoveCase {
  const char* name;
  std::vector<KeyCode> keys;
  std::int16_t option;
};

class OptionMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(OptionMoves, LandOnTheirOptionWithItsLineHighlighted) {
  const MoveCase& move = GetParam();
  HtcfgMachine machine;
  for (KeyCode key : move.keys)
    machine.press(key);
  machine.then([&] {
    EXPECT_EQ(machine.htcfg.current_option, move.option);
    for (int option = 0; option < 9; ++option) {
      EXPECT_EQ(machine.attribute(5, 7 + option), option == move.option ? 0x7F : 0x03)
          << "line of option " << option;
    }
  });
  machine.run();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OptionMoves,
    ::testing::Values(MoveCase{"up_from_magnify_wraps", {key::up}, 8},
                      MoveCase{"down_from_activate_key_wraps", {key::up, key::down}, 0},
                      MoveCase{"down_twice", {key::down, key::down}, 2},
                      MoveCase{"up_from_lptx", {key::down, key::down, key::down, key::up}, 2},
                      MoveCase{"end", {key::end}, 8}, MoveCase{"page_down", {key::page_down}, 8},
                      MoveCase{"home", {key::end, key::home}, 0},
                      MoveCase{"page_up", {key::end, key::page_up}, 0},
                      MoveCase{"keys_without_a_move",
                               {key::down, key::left, key::right, key::insert, key::del, key::f3,
                                key::f4, key::f7, key::f8, 'q', key::enter},
                               1}),
    testing::CaseName());

}  // namespace
}  // namespace huetrace::htcfg_test
