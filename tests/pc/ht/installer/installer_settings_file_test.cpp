// SPDX-License-Identifier: MIT
// The settings file named on HT's command line: which word names it, which files the installer
// refuses (whether or not a copy is resident), and which it takes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/ht/installer/installer.h"
#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/ht/installer/installer_machine.h"

namespace huetrace::testing {
namespace {

struct CommandLineCase {
  std::string name;
  std::string tail;
  CommandLineName expected;
  std::string file_name;

  friend void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }
};

class ParseCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLine, TakesTheFirstWordAfterSpaces) {
  const CommandLineCase& c = GetParam();
  Pc pc;
  auto& image = pc.start_program<ResidentImage>(c.tail);
  image.installer.psp = pc.current_psp();
  parse_command_line(pc, image.installer);
  EXPECT_EQ(image.installer.name, c.expected);
  if (c.expected == CommandLineName::given) {
    EXPECT_EQ(std::string(image.installer.file_name.data()), c.file_name);
  }
}

const std::string longest_name(64, 'N');

INSTANTIATE_TEST_SUITE_P(
    Tails, ParseCommandLine,
    ::testing::Values(
        CommandLineCase{"Empty", "", CommandLineName::none, ""},
        CommandLineCase{"OnlySpaces", "     ", CommandLineName::none, ""},
        CommandLineCase{"OneWord", "A.CFG", CommandLineName::given, "A.CFG"},
        CommandLineCase{"SpacesBefore", "    A.CFG", CommandLineName::given, "A.CFG"},
        CommandLineCase{"FurtherWords", " A.CFG B.CFG C", CommandLineName::given, "A.CFG"},
        CommandLineCase{"LeadingTabKept", " \tA.CFG", CommandLineName::given, "\tA.CFG"},
        CommandLineCase{"InnerTabKept", "A.CFG\tB.CFG", CommandLineName::given, "A.CFG\tB.CFG"},
        CommandLineCase{"SixtyFourCharacters", " " + longest_name, CommandLineName::given,
                        longest_name},
        CommandLineCase{"SixtyFiveCharacters", longest_name + "X", CommandLineName::too_long, ""}),
    CaseName{});

struct InvalidFileCase {
  std::string name;
  std::string tail;
  std::string file;                 // a file the folder holds, if any
  std::vector<std::uint8_t> bytes;  // its contents

  friend void PrintTo(const InvalidFileCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<std::uint8_t> changed(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

const std::vector<std::uint8_t> valid = block_bytes(valid_file_block(2));

std::vector<InvalidFileCase> invalid_files() {
  return {
      {"Missing", "NONE.CFG", "", {}},
      {"FirstMagicLetterWrong", "BAD.CFG", "BAD.CFG", changed(valid, 1, 'J')},
      {"SecondMagicLetterWrong", "BAD.CFG", "BAD.CFG", changed(valid, 2, 'Y')},
      {"ChecksumOffByOne", "BAD.CFG", "BAD.CFG",
       changed(valid, 0, static_cast<std::uint8_t>(valid[0] + 1))},
      {"FieldChangedAfterChecksum", "BAD.CFG", "BAD.CFG", changed(valid, 31, 3)},
      // Nothing read over the built-in block, whose checksum byte is 0 and not its checksum.
      {"Empty", "EMPTY.CFG", "EMPTY.CFG", {}},
      // The first 64 characters name a valid file; the name given is another one.
      {"NameLongerThanTheBuffer", std::string(64, 'L') + "X", std::string(64, 'L'), valid},
  };
}

class InvalidFile : public ::testing::TestWithParam<std::tuple<InvalidFileCase, bool>> {};

TEST_P(InvalidFile, IsRefusedAndNothingIsInstalledOrPassedOn) {
  const auto& [c, resident] = GetParam();
  InstallerMachine machine;
  if (!c.file.empty())
    machine.put_file(c.file, c.bytes);
  const ResidentImage* resident_copy = nullptr;
  if (resident) {
    machine.run("");
    resident_copy = &machine.last();
  }
  const auto vectors_before = machine.vectors();

  EXPECT_EQ(machine.run(c.tail), (ProgramEnd{ProgramEndKind::terminated, 1, 0}));
  expect_message(machine, 30, 15, "INVALID CONFIG FILE!", 0x1C);
  // The box was drawn again: the loading message is gone.
  expect_message(machine, 11, 14, std::string(59, ' '));
  EXPECT_EQ(machine.vectors(), vectors_before);
  if (resident_copy != nullptr) {
    EXPECT_EQ(settings_bytes(resident_copy->settings), settings_bytes(builtin_block));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, InvalidFile, ::testing::Combine(::testing::ValuesIn(invalid_files()), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<InvalidFileCase, bool>>& case_info) {
      return std::get<0>(case_info.param).name +
             (std::get<1>(case_info.param) ? "WithHtResident" : "WithoutHt");
    });

struct AcceptedFileCase {
  std::string name;
  std::vector<std::uint8_t> file;
  SettingsBytes installed;

  friend void PrintTo(const AcceptedFileCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<std::uint8_t> joined(std::vector<std::uint8_t> bytes,
                                 const std::vector<std::uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

SettingsBytes as_block(const std::vector<std::uint8_t>& bytes) {
  SettingsBytes block;
  std::copy_n(bytes.begin(), block.size(), block.begin());
  return block;
}

std::vector<AcceptedFileCase> accepted_files() {
  // Bytes 40 and 41 are outside the installer's sum.
  const std::vector<std::uint8_t> reserved_set = changed(changed(valid, 40, 0x55), 41, 0x66);
  // A file of 40 bytes leaves the built-in values (zero) in bytes 40 and 41.
  const std::vector<std::uint8_t> short_file(valid.begin(), valid.begin() + 40);
  return {
      {"Bytes40And41NotZero", reserved_set, as_block(reserved_set)},
      {"ShortOfTheLastTwoBytes", short_file, as_block(joined(short_file, {0, 0}))},
      {"LongerThanABlock", joined(valid, std::vector<std::uint8_t>(20, 0xEE)), as_block(valid)},
  };
}

class AcceptedFile : public ::testing::TestWithParam<AcceptedFileCase> {};

TEST_P(AcceptedFile, PassesTheInstallersTestAndIsInstalled) {
  const AcceptedFileCase& c = GetParam();
  InstallerMachine machine;
  machine.put_file("TAKEN.CFG", c.file);
  EXPECT_EQ(machine.run("TAKEN.CFG"), (ProgramEnd{ProgramEndKind::stayed_resident, 0, 1989}));
  EXPECT_EQ(settings_bytes(machine.last().settings), c.installed);
}

INSTANTIATE_TEST_SUITE_P(Files, AcceptedFile, ::testing::ValuesIn(accepted_files()), CaseName{});

}  // namespace
}  // namespace huetrace::testing
