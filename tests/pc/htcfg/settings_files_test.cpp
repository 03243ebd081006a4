// SPDX-License-Identifier: MIT
// F5, F6, F9 and F10: settings files, defaults and the resident copy, with every failure and what
// each leaves of the working block and the unsaved-changes flag.
#include <gtest/gtest.h>

#include "pc/ht/installer/installer.h"
#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/ht/installer/installer_machine.h"
#include "tests/pc/htcfg/htcfg_machine.h"

namespace huetrace::htcfg_test {
namespace {

std::vector<std::uint8_t> bytes_of(const SettingsBlock& block) {
  const SettingsBytes bytes = settings_bytes(block);
  return {bytes.begin(), bytes.end()};
}

std::string message(const HtcfgMachine& machine) {
  std::string line = machine.text(49, 21, 24);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

HtcfgMachine& save_as(HtcfgMachine& machine, std::string_view name) {
  return machine.press(key::f6).type(name).press(key::enter);
}
HtcfgMachine& load(HtcfgMachine& machine, std::string_view name) {
  return machine.press(key::f5).type(name).press(key::enter);
}

TEST(SaveCommand, DefaultsSaveWithChecksum0xAAAndLoadBack) {
  HtcfgMachine machine;
  save_as(machine, "TEST.CFG").then([&] {
    EXPECT_EQ(message(machine), "Saved !");
    std::vector<std::uint8_t> expected = bytes_of(default_block);
    expected[0] = 0xAA;
    EXPECT_EQ(machine.file("TEST.CFG"), expected);
    EXPECT_EQ(machine.htcfg.work_block.checksum, 0xAA) << "the save stores it in the block";
  });
  load(machine, "TEST.CFG").then([&] { EXPECT_EQ(message(machine), "Loaded !"); });
  machine.run();
}

TEST(SaveCommand, ABlockFetchedFromHtSavesAsAFileHtsInstallerTakes) {
  SettingsBlock resident = builtin_block;
  resident.checksum = 0x13;  // whatever HT held
  resident.magnify = 6;
  resident.options = option::wide_printer | option::half_density;
  HtcfgMachine machine({.resident = Resident::current, .resident_settings = resident});
  machine.press({key::end, '+'});  // left Shift
  save_as(machine, "HT.CFG");
  machine.run();
  const auto saved = machine.file("HT.CFG");
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 42u);

  // HT run with the file installs with exactly its bytes, half_density carried through.
  testing::InstallerMachine ht;
  ht.put_file("HT.CFG", *saved);
  EXPECT_EQ(ht.run("HT.CFG"),
            (ProgramEnd{ProgramEndKind::stayed_resident, 0, resident_paragraphs}));
  EXPECT_EQ(bytes_of(ht.last().settings), *saved);
  EXPECT_EQ(ht.last().settings.hot_key, 1);
  EXPECT_EQ(ht.last().settings.options, resident.options);
}

TEST(SaveCommand, ASuccessfulSaveClearsUnsavedChanges) {
  HtcfgMachine machine;
  machine.press('+');
  save_as(machine, "A.CFG").press(key::escape);
  machine.run();
  EXPECT_TRUE(machine.ended()) << "leaving does not ask after the save";
}

struct SaveFailure {
  const char* name;
  std::string file_name;
  std::optional<std::uint64_t> disk_space;
};

class SaveFailures : public ::testing::TestWithParam<SaveFailure> {};

TEST_P(SaveFailures, SayCantSaveKeepTheChangesAndTheOldFile) {
  const SaveFailure& failure = GetParam();
  HtcfgMachine machine;
  const std::vector<std::uint8_t> old_file = {1, 2, 3};
  machine.write_file("OLD.CFG", old_file);
  machine.pc.limit_disk_space(failure.disk_space);
  machine.press('+');
  save_as(machine, failure.file_name)
      .then([&] {
        EXPECT_EQ(message(machine), "Can't save file !");
        EXPECT_EQ(machine.htcfg.unsaved_changes, 0xFF);
        EXPECT_EQ(machine.htcfg.work_block.checksum, 0xAA + 1) << "recomputed, magnify 3";
      })
      .press(key::escape)
      .then([&] { EXPECT_EQ(message(machine), "EXIT: Lose changes ?"); });
  machine.run();
  EXPECT_EQ(machine.file("OLD.CFG"), old_file);
  EXPECT_FALSE(machine.file("NEW.CFG").has_value()) << "no part of a file is left";
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailures,
                         ::testing::Values(SaveFailure{"empty_name", "", std::nullopt},
                                           SaveFailure{"missing_folder", "NODIR/A.CFG",
                                                       std::nullopt},
                                           SaveFailure{"full_disk_replacing", "OLD.CFG", 10},
                                           SaveFailure{"full_disk_new_file", "NEW.CFG", 0}),
                         testing::CaseName());

TEST(LoadCommand, AValidFileReplacesTheBlockAndRepaintsWithoutTouchingTheChangeFlag) {
  SettingsBlock saved = default_block;
  saved.magnify = 4;
  saved.hot_key = 3;
  saved.text_inks[7] = ink::green;
  HtcfgMachine machine;
  machine.write_file("SET.CFG", file_bytes(saved));
  machine.press('+');
  load(machine, "SET.CFG").then([&] {
    EXPECT_EQ(message(machine), "Loaded !");
    EXPECT_EQ(machine.text(5, 7, 20), " Magnify      X : 4 ");
    EXPECT_EQ(machine.text(5, 15, 22), " Activate Key   : ALT ");
    EXPECT_EQ(machine.text(46, 15, 7), "Green  ");
    EXPECT_EQ(machine.attribute(5, 7), 0x7F) << "the current option keeps its highlight";
    EXPECT_EQ(machine.attribute(6, 20), 0x03);
    EXPECT_EQ(machine.htcfg.unsaved_changes, 0xFF);
  });
  machine.run();
  EXPECT_EQ(bytes_of(machine.htcfg.work_block), file_bytes(saved));
}

TEST(LoadCommand, AFileLongerThan42BytesLoadsFromItsFirst42) {
  SettingsBlock saved = default_block;
  saved.lpt_port = 2;
  std::vector<std::uint8_t> bytes = file_bytes(saved);
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
  HtcfgMachine machine;
  machine.write_file("LONG.CFG", bytes);
  load(machine, "LONG.CFG");
  machine.run();
  EXPECT_EQ(message(machine), "Loaded !");
  EXPECT_EQ(machine.htcfg.work_block.lpt_port, 2);
}

struct LoadFailure {
  const char* name;
  std::string file_name;
  std::function<std::vector<std::uint8_t>()> contents;  // none: no such file
  const char* message;
};

class LoadFailures : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(LoadFailures, SayWhyAndLeaveBlockScreenAndFlagAsTheyWere) {
  const LoadFailure& failure = GetParam();
  HtcfgMachine machine;
  if (failure.contents)
    machine.write_file("BAD.CFG", failure.contents());
  std::vector<std::uint8_t> screen;
  machine.press('+').then([&] { screen = machine.cells(); });
  load(machine, failure.file_name).then([&] {
    EXPECT_EQ(message(machine), failure.message);
    EXPECT_EQ(machine.htcfg.unsaved_changes, 0xFF);
    EXPECT_EQ(machine.htcfg.work_block.magnify, 3);
    std::vector<std::uint8_t> now = machine.cells();
    // Apart from the message line and the name typed, the screen is as it was.
    for (int col = 49; col < 80; ++col) {
      for (int row : {19, 21}) {
        const std::size_t cell = (row * 80 + col) * 2;
        now[cell] = screen[cell];
        now[cell + 1] = screen[cell + 1];
      }
    }
    EXPECT_EQ(now, screen);
  });
  machine.run();
}

std::vector<std::uint8_t> with_bytes(std::initializer_list<std::pair<int, std::uint8_t>> changes,
                                     bool fix_checksum) {
  std::vector<std::uint8_t> bytes = file_bytes(default_block);
  for (const auto& [at, value] : changes)
    bytes[at] = value;
  if (fix_checksum) {
    std::uint8_t sum = 0xAA;
    for (int i = 1; i < 42; ++i)
      sum = static_cast<std::uint8_t>(sum + bytes[i]);
    bytes[0] = sum;
  }
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailures,
    ::testing::Values(LoadFailure{"missing_file", "NONE.CFG", nullptr, "Can't load file !"},
                      LoadFailure{"empty_name", "", nullptr, "Can't load file !"},
                      LoadFailure{"second_magic_letter_wrong", "BAD.CFG",
                                  [] {
                                    return with_bytes({{2, 0x00}}, true);
                                  },
                                  "Invalid CFG file !"},
                      LoadFailure{"first_magic_letter_wrong", "BAD.CFG",
                                  [] {
                                    return with_bytes({{1, 'k'}}, true);
                                  },
                                  "Invalid CFG file !"},
                      LoadFailure{"checksum_off_by_one", "BAD.CFG",
                                  [] {
                                    return with_bytes({{0, 0xAB}}, false);
                                  },
                                  "Invalid CFG file !"},
                      LoadFailure{"reserved_byte_counted", "BAD.CFG",
                                  [] {
                                    return with_bytes({{41, 1}}, false);
                                  },
                                  "Invalid CFG file !"},
                      LoadFailure{"empty_file", "BAD.CFG",
                                  [] { return std::vector<std::uint8_t>{}; },
                                  "Invalid CFG file !"}),
    testing::CaseName());

// A valid load first fills the buffer; a shorter file read afterwards must not borrow its rest.
class LoadAfterAValidFile : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LoadAfterAValidFile, AShortFileIsRefusedAndTheBlockStaysTheFirstFile) {
  SettingsBlock first = default_block;
  first.cga_inverse = 1;
  SettingsBlock second = first;
  second.magnify = 6;  // byte 7: the first ten bytes carry it and the checksum
  std::vector<std::uint8_t> short_file = file_bytes(second);
  short_file.resize(GetParam());

  HtcfgMachine machine;
  machine.write_file("FIRST.CFG", file_bytes(first));
  machine.write_file("SHORT.CFG", short_file);
  load(machine, "FIRST.CFG").then([&] { EXPECT_EQ(message(machine), "Loaded !"); }).press(key::f5);
  // The field still holds "FIRST.CFG": back to an empty field, then the other name.
  for (int i = 0; i < 9; ++i)
    machine.press(key::backspace);
  machine.type("SHORT.CFG").press(key::enter).then([&] {
    EXPECT_EQ(message(machine), "Invalid CFG file !");
    EXPECT_EQ(bytes_of(machine.htcfg.work_block), file_bytes(first));
  });
  machine.run();
}

INSTANTIATE_TEST_SUITE_P(Lengths, LoadAfterAValidFile, ::testing::Values(0, 10));

TEST(FileNameField, EscKeepsTheTextAndTheTwoFieldsRememberSeparately) {
  HtcfgMachine machine;
  machine.press(key::f5)
      .then([&] {
        EXPECT_EQ(machine.attribute(6, 20), 0x7F) << "F5 while the name is typed";
        EXPECT_EQ(machine.hardware_cursor(), (std::pair{62, 19}));
        EXPECT_EQ(machine.htcfg.writer.state.cursor_shape & 0xFF00, 0) << "a block cursor";
      })
      .type("in.cfg")
      .press(key::escape)
      .then([&] {
        EXPECT_EQ(message(machine), "");
        EXPECT_EQ(machine.attribute(6, 20), 0x03);
        EXPECT_EQ(machine.hardware_cursor().second, 25) << "hidden again";
      })
      .press(key::f6)
      .type("out")
      .press(key::escape)
      .press(key::f5)
      .then([&] {
        EXPECT_EQ(machine.text(62, 19, 6), "in.cfg");
        EXPECT_EQ(machine.attribute(62, 19), 0x06);
        EXPECT_EQ(machine.text(62, 20, 3), "out");
        EXPECT_EQ(machine.hardware_cursor(), (std::pair{68, 19})) << "goes on after the text";
      })
      .type("x")
      .then([&] { EXPECT_EQ(machine.text(62, 19, 7), "in.cfgx"); });
  machine.run();
  EXPECT_EQ(std::string(machine.htcfg.input_name.text.data()), "in.cfgx");
  EXPECT_EQ(machine.htcfg.input_name.length, 7);
  EXPECT_EQ(std::string(machine.htcfg.output_name.text.data()), "out");
}

TEST(FileNameField, TakesTwelveCharactersOfItsRangeAndBackspace) {
  HtcfgMachine machine;
  machine
      .press({key::f6, key::backspace})     // nothing to take back
      .type("a b-c!")                       // space, "-" and "!" are refused
      .press({key::f1, key::up, key::del})  // so are keys of 256 and up
      .type("./:\\_z0123456789")            // twelve more fit: "abc./:\_z012"
      .then([&] {
        EXPECT_EQ(machine.text(62, 20, 13), "abc./:\\_z012 ");
        EXPECT_EQ(machine.htcfg.output_name.length, 12);
      })
      .press({key::backspace, key::backspace})
      .then([&] {
        EXPECT_EQ(machine.text(62, 20, 13), "abc./:\\_z0   ");
        EXPECT_EQ(machine.hardware_cursor(), (std::pair{72, 20}));
      });
  machine.run();
  EXPECT_EQ(std::string(machine.htcfg.output_name.text.data()), "abc./:\\_z0");
}

TEST(DefaultsCommand, YesLoadsTheDefaultsAndKeepsTheChangeFlag) {
  SettingsBlock resident = builtin_block;
  resident.magnify = 1;
  resident.ega_inks[0] = ink::brown;
  HtcfgMachine machine({.resident = Resident::current, .resident_settings = resident});
  machine.press({'+', key::down, key::f9})
      .then([&] {
        EXPECT_EQ(message(machine), "Are you Sure ?");
        EXPECT_EQ(machine.attribute(6, 21), 0x7F);
      })
      .press('y')
      .then([&] {
        EXPECT_EQ(message(machine), "Defaults loaded");
        EXPECT_EQ(bytes_of(machine.htcfg.work_block), bytes_of(default_block));
        EXPECT_EQ(machine.text(5, 7, 20), " Magnify      X : 2 ");
        EXPECT_EQ(machine.text(66, 8, 7), "Black  ");
        EXPECT_EQ(machine.attribute(6, 21), 0x03);
        EXPECT_EQ(machine.attribute(5, 8), 0x7F) << "the current option is highlighted again";
        EXPECT_EQ(machine.htcfg.unsaved_changes, 0xFF);
      });
  machine.run();
}

TEST(DefaultsCommand, AnyOtherAnswerClearsTheQuestionAndChangesNothing) {
  SettingsBlock resident = builtin_block;
  resident.magnify = 1;
  HtcfgMachine machine({.resident = Resident::current, .resident_settings = resident});
  machine.press({key::f9, 'n'}).then([&] {
    EXPECT_EQ(message(machine), "");
    EXPECT_EQ(bytes_of(machine.htcfg.work_block), bytes_of(resident));
    EXPECT_EQ(machine.attribute(6, 21), 0x03);
  });
  machine.run();
}

TEST(DefaultsCommand, PausesAboutAThirdOfASecondAfterYes) {
  HtcfgMachine machine;
  std::chrono::nanoseconds asked{}, repainted{};
  machine.press(key::f9).then([&] { asked = machine.pc.now(); }).press('Y').then([&] {
    repainted = machine.pc.now();
  });
  machine.run();
  EXPECT_GE(repainted - asked, std::chrono::milliseconds(250));
  EXPECT_LE(repainted - asked, std::chrono::milliseconds(400));
}

TEST(UpdateCommand, PutsTheBlockIntoHtAsItIsAndClearsTheChangeFlag) {
  HtcfgMachine machine({.resident = Resident::current});
  machine.press({key::end, '+', key::f10}).then([&] {
    EXPECT_EQ(message(machine), "Memory Updated") << "the bell byte is rung, not shown";
    EXPECT_EQ(machine.bells, 1);
    EXPECT_EQ(machine.attribute(24, 21), 0x03);
  });
  machine.press(key::escape);
  machine.run();
  EXPECT_TRUE(machine.ended()) << "nothing left unsaved";
  SettingsBlock expected = builtin_block;
  expected.hot_key = 1;
  EXPECT_EQ(bytes_of(machine.ht->settings), bytes_of(expected)) << "checksum byte unchanged";
  EXPECT_EQ(machine.ht->hot_key_sequence.codes,
            (std::array<std::uint8_t, 4>{0x2A, 0xAA, 0x2A, 0xAA}))
      << "HT took the left Shift key";
}

TEST(UpdateCommand, WithoutHtSaysSoAndKeepsTheChanges) {
  HtcfgMachine machine;
  machine.press({'+', key::f10})
      .then([&] {
        EXPECT_EQ(message(machine), "HUETRACE not resident");
        EXPECT_EQ(machine.bells, 0);
      })
      .press(key::escape)
      .then([&] { EXPECT_EQ(message(machine), "EXIT: Lose changes ?"); });
  machine.run();
}

}  // namespace
}  // namespace huetrace::htcfg_test
