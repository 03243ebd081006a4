// SPDX-License-Identifier: MIT
// The DOS the installer finds: too old, version 2 or later, or one whose critical-error byte it
// cannot locate; the ways to that byte, and the search for DOS's compare instruction on it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/common/dos/dos_flags.h"
#include "pc/ht/installer/installer.h"
#include "tests/pc/ht/ht_machine.h"
#include "tests/pc/ht/installer/installer_machine.h"

namespace huetrace::testing {
namespace {

TEST(DosVersion, DosOneIsRefusedThroughInt20WithTwoBeeps) {
  InstallerMachine machine(InstallerOptions{.dos = {1, 10}});
  const auto vectors_before = machine.vectors();

  EXPECT_EQ(machine.run(""), (ProgramEnd{ProgramEndKind::terminated, 0, 0}));
  expect_message(machine, 18, 14, "Must use DOS version 2.00 or later!");
  // The second beep comes after CR, LF, LF: column 0, two rows down.
  EXPECT_EQ(machine.bells, (std::vector<CursorPosition>{{18, 14}, {0, 16}}));
  EXPECT_EQ(machine.vectors(), vectors_before);
  for (const DosCall& call : machine.dos_calls)
    EXPECT_NE(call.ah, 0x4C) << "DOS 1 has no terminate with an exit code";
}

TEST(DosVersion, AnUnfamiliarDosEndsWithCode2BeforeAnyVectorIsTouched) {
  InstallerMachine machine(unfamiliar_dos);
  const auto vectors_before = machine.vectors();

  EXPECT_EQ(machine.run(""), (ProgramEnd{ProgramEndKind::terminated, 2, 0}));
  expect_message(machine, 18, 14, "Cant recognize DOS version!");
  EXPECT_EQ(machine.bells, (std::vector<CursorPosition>{{18, 14}, {0, 16}}));
  EXPECT_EQ(machine.vectors(), vectors_before);
  for (const DosCall& call : machine.dos_calls) {
    EXPECT_NE(call.ah, 0x25) << "a vector was set";
    EXPECT_NE(call.ah, 0x35) << "a vector was read";
  }
}

struct VersionCase {
  std::string name;
  DosVersion version;
  bool dos3;

  friend void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }
};

class InstalledOnDos : public ::testing::TestWithParam<VersionCase> {};

TEST_P(InstalledOnDos, SetsDos3ByTheMajorVersionOnly) {
  InstallerMachine machine(InstallerOptions{.dos = GetParam().version});
  EXPECT_EQ(machine.run(""), (ProgramEnd{ProgramEndKind::stayed_resident, 0, 1989}));
  EXPECT_EQ(machine.last().core_flags.has(CoreFlag::dos3), GetParam().dos3);
  EXPECT_TRUE(machine.last().core_flags.has(CoreFlag::popup_outside_dos));
}

INSTANTIATE_TEST_SUITE_P(Versions, InstalledOnDos,
                         ::testing::Values(VersionCase{"Dos2_00", {2, 0}, false},
                                           VersionCase{"Dos2_11", {2, 11}, false},
                                           VersionCase{"Dos3_00", {3, 0}, true},
                                           VersionCase{"Dos6_22", {6, 22}, true}),
                         CaseName{});

struct FlagCase {
  std::string name;
  InstallerOptions dos;
  bool installs;
  bool asks_for_swappable_area;

  friend void PrintTo(const FlagCase& c, std::ostream* out) { *out << c.name; }
};

class CriticalErrorFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(CriticalErrorFlag, ComesFromTheCompareInstructionOrAConsistentSwappableArea) {
  InstallerMachine machine(GetParam().dos);
  const ProgramEnd end = machine.run("");
  if (GetParam().installs) {
    EXPECT_EQ(end, (ProgramEnd{ProgramEndKind::stayed_resident, 0, 1989}));
    EXPECT_EQ(machine.last().indos_ptr, vpc::Dos::indos_flag);
    EXPECT_EQ(machine.last().critical_error_ptr, vpc::Dos::critical_error_flag);
  } else {
    EXPECT_EQ(end, (ProgramEnd{ProgramEndKind::terminated, 2, 0}));
    expect_message(machine, 18, 14, "Cant recognize DOS version!");
  }
  std::vector<DosCall> area_calls;
  for (const DosCall& call : machine.dos_calls) {
    if (call.ah == 0x5D && call.al == 0x06)
      area_calls.push_back(call);
  }
  ASSERT_EQ(area_calls.size(), GetParam().asks_for_swappable_area ? 1u : 0u);
  if (!area_calls.empty()) {
    EXPECT_FALSE(area_calls[0].regs.carry()) << "DOSBox leaves the carry as the caller had it";
  }
}

constexpr bool pattern = true, no_pattern = false;
constexpr auto like_dosbox = SwappableAreaAnswer::like_dosbox;

INSTANTIATE_TEST_SUITE_P(
    DosVariants, CriticalErrorFlag,
    ::testing::Values(
        // The search alone decides where it finds the instruction, whatever the area says.
        FlagCase{
            "PatternFound", {{3, 30}, pattern, SwappableAreaAnswer::inconsistent}, true, false},
        FlagCase{"PatternMissingAreaConsistent", {{5, 0}, no_pattern, like_dosbox}, true, true},
        FlagCase{"PatternMissingAreaConsistentOnDos3_10",
                 {{3, 10}, no_pattern, like_dosbox},
                 true,
                 true},
        FlagCase{"PatternMissingAreaInconsistent",
                 {{5, 0}, no_pattern, SwappableAreaAnswer::inconsistent},
                 false,
                 true},
        // DS:SI stays at the caller's own segment.
        FlagCase{
            "PatternMissingNoArea", {{5, 0}, no_pattern, SwappableAreaAnswer::none}, false, true},
        FlagCase{"PatternMissingDosOlderThan3_10", {{3, 0}, no_pattern, like_dosbox}, false, false},
        FlagCase{"PatternMissingDos2", {{2, 11}, no_pattern, like_dosbox}, false, false}),
    CaseName{});

// DOS's compare of its critical-error byte: cmp byte [flag], 0 / jnz / mov sp, ...
std::vector<std::uint8_t> compare_instruction(std::uint16_t flag, std::uint8_t at_plus_7 = 0xBC) {
  return {0x80, 0x3E, low_byte(flag), high_byte(flag), 0x00, 0x75, 0x05, at_plus_7};
}

struct Placed {
  std::uint16_t distance;  // from the InDOS byte
  std::vector<std::uint8_t> bytes;
};

struct SearchCase {
  std::string name;
  std::vector<Placed> code;
  bool found;
  std::uint16_t flag;

  friend void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }
};

class FindCriticalErrorFlag : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindCriticalErrorFlag, FollowsDosOwnCompareInstruction) {
  MachineConfig unfamiliar_dos;
  unfamiliar_dos.dos_critical_error_pattern = false;
  Pc pc(unfamiliar_dos);
  const FarPtr indos = vpc::Dos::indos_flag;
  for (const Placed& placed : GetParam().code) {
    for (std::size_t i = 0; i < placed.bytes.size(); ++i) {
      write_byte(pc, indos.plus(static_cast<std::uint16_t>(placed.distance + i)), placed.bytes[i]);
    }
  }
  const CompareSearch search = search_compare_instruction(pc, indos);
  EXPECT_EQ(search.found, GetParam().found);
  if (GetParam().found) {
    EXPECT_EQ(search.flag, (FarPtr{GetParam().flag, indos.segment}));
  }
}

constexpr std::uint16_t last_word = 2 * 8191;

INSTANTIATE_TEST_SUITE_P(
    Places, FindCriticalErrorFlag,
    ::testing::Values(
        SearchCase{"FirstPass", {{0x100, compare_instruction(0x1111)}}, true, 0x1111},
        SearchCase{"SecondPass", {{0x101, compare_instruction(0x2222)}}, true, 0x2222},
        SearchCase{"CompareWithoutStackLoadPassedOver",
                   {{0x40, compare_instruction(0x3333, 0x90)}, {0x80, compare_instruction(0x4444)}},
                   true,
                   0x4444},
        SearchCase{"FirstPassBeforeSecond",
                   {{0x41, compare_instruction(0x5555)}, {0x80, compare_instruction(0x6666)}},
                   true,
                   0x6666},
        SearchCase{
            "LastWordOfTheFirstPass", {{last_word, compare_instruction(0x7777)}}, true, 0x7777},
        SearchCase{"LastWordOfTheSecondPass",
                   {{last_word + 1, compare_instruction(0x8888)}},
                   true,
                   0x8888},
        SearchCase{"BeyondBothPasses", {{last_word + 2, compare_instruction(0x9999)}}, false, 0},
        SearchCase{"NoneAtAll", {}, false, 0}),
    CaseName{});

}  // namespace
}  // namespace huetrace::testing
