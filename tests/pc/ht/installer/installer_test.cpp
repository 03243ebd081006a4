// SPDX-License-Identifier: MIT
// The installer's main roads: a first install, a second run, a settings file pushed into the
// resident copy, and an older HT already resident.
#include "pc/ht/installer/installer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pc/ht/installer/installer_machine.h"

namespace huetrace::testing {
namespace {

const std::string installed_text = "Installed ok.  Use HTCFG to alter preferences";
const std::string already_loaded_text = "Huetrace is already loaded !.";

std::string activation_line(const std::string& label) {
  return "Press <" + label + "> twice to send colour screen to printer!";
}

constexpr ProgramEnd resident_end{ProgramEndKind::stayed_resident, 0, 1989};
constexpr ProgramEnd ended_with(std::uint8_t exit_code) {
  return ProgramEnd{ProgramEndKind::terminated, exit_code, 0};
}

bool is_free(const Pc& pc, std::uint16_t segment) {
  const auto block = pc.memory_block(segment);
  return !block || block->owner == 0;
}

class RecordingPrinter : public PrinterSink {
 public:
  bool take(std::uint8_t byte) override {
    bytes.push_back(byte);
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

TEST(FirstInstall, StaysResidentWithTheBuiltInBlockAndSaysSo) {
  InstallerMachine machine;
  EXPECT_EQ(machine.run(""), resident_end);
  const ResidentImage& ht = machine.last();

  expect_message(machine, 18, 14, installed_text);
  expect_message(machine, 13, 16, activation_line(" CTRL "));
  EXPECT_TRUE(machine.bells.empty());
  EXPECT_EQ(settings_bytes(ht.settings), settings_bytes(builtin_block));
  EXPECT_EQ(ht.indos_ptr, vpc::Dos::indos_flag);
  EXPECT_EQ(ht.critical_error_ptr, vpc::Dos::critical_error_flag);
  EXPECT_EQ(ht.core_flags.byte, 0xC0);  // popup_outside_dos and dos3, nothing else
  EXPECT_EQ(ht.request_flags.byte, 0);
}

// The order of DOS calls is the installer's contract with DOS: version, InDOS, its own PSP and
// DTA, the six vectors kept, int 23h, the six set, the environment freed, then resident.
TEST(FirstInstall, MakesItsDosCallsInOrder) {
  InstallerMachine machine;
  machine.run("");
  const std::uint16_t environment =
      machine.pc.memory().read_word(FarPtr{psp::environment_segment, machine.last_psp()});

  std::vector<std::pair<int, int>> expected = {{0x30, -1}, {0x34, -1}, {0x51, 0x00}, {0x2F, -1}};
  const std::vector<int> hooked = {0x08, 0x09, 0x13, 0x16, 0x21, 0x28};
  for (int number : hooked)
    expected.emplace_back(0x35, number);
  expected.emplace_back(0x25, 0x23);
  for (int number : hooked)
    expected.emplace_back(0x25, number);
  expected.emplace_back(0x49, -1);
  expected.emplace_back(0x31, 0x00);

  std::vector<std::pair<int, int>> made;
  for (std::size_t i = 0; i < machine.dos_calls.size(); ++i) {
    const DosCall& call = machine.dos_calls[i];
    made.emplace_back(call.ah, i < expected.size() && expected[i].second < 0 ? -1 : call.al);
  }
  EXPECT_EQ(made, expected);
  ASSERT_EQ(machine.dos_calls.size(), expected.size());
  EXPECT_EQ(machine.dos_calls[expected.size() - 2].regs.es, environment);
  EXPECT_EQ(machine.dos_calls.back().regs.dx, 1989);
}

TEST(FirstInstall, KeepsPopupStackInsideTheResidentMemoryAndGivesUpTheRest) {
  InstallerMachine machine;
  machine.run("");
  const std::uint16_t psp = machine.last_psp();
  const std::uint16_t environment =
      machine.pc.memory().read_word(FarPtr{psp::environment_segment, psp});

  const auto block = machine.pc.memory_block(psp);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->paragraphs, 1989);
  const FarPtr stack_top = machine.last().popup_stack;
  EXPECT_EQ(stack_top.segment, psp);
  EXPECT_LE(stack_top.offset, 1989 * 16);
  EXPECT_TRUE(is_free(machine.pc, environment));
}

TEST(FirstInstall, TheResidentCopyPrintsWhenItsKeyIsPressedTwice) {
  InstallerMachine machine;
  machine.run("");
  RecordingPrinter printer;
  machine.pc.attach_printer(0, &printer);
  const std::vector<std::uint8_t> ctrl_twice = {0x1D, 0x9D, 0x1D, 0x9D};
  machine.pc.queue_scan_codes(ctrl_twice);
  machine.pc.advance_ticks(3);
  EXPECT_FALSE(printer.bytes.empty());
}

TEST(FirstInstall, AsksForAResidentCopyAboutASecondAfterStart) {
  InstallerMachine machine;
  const std::uint16_t start = machine.pc.memory().read_word(bios_data::tick_count_low);
  machine.run("");
  ASSERT_EQ(machine.ticks_at_identify.size(), 1u);
  const int waited = machine.ticks_at_identify[0] - start;
  EXPECT_GE(waited, 18);
  EXPECT_LE(waited, 19);
}

TEST(SecondRun, ShowsTheResidentCopysKeyAndChangesNothing) {
  InstallerMachine machine;
  machine.run("");
  ResidentImage& resident = machine.last();
  resident.settings.hot_key = 2;  // as HTCFG could have left it
  const SettingsBytes resident_before = settings_bytes(resident.settings);
  const auto vectors_before = machine.vectors();

  EXPECT_EQ(machine.run(""), ended_with(1));
  // The box is drawn, and the bell rings once, with the cursor where the text goes.
  EXPECT_EQ(machine.text(10, 13, 1), "\xC9");
  expect_message(machine, 24, 14, already_loaded_text);
  EXPECT_EQ(machine.bells, (std::vector<CursorPosition>{{24, 14}}));
  expect_message(machine, 13, 16, activation_line("R SHFT"));
  EXPECT_EQ(settings_bytes(resident.settings), resident_before);
  EXPECT_EQ(machine.vectors(), vectors_before);
  EXPECT_TRUE(is_free(machine.pc, machine.last_psp()));
}

TEST(SecondRun, AValidFileReplacesTheResidentSettingsAndItsKey) {
  InstallerMachine machine;
  machine.run("");
  ResidentImage& resident = machine.last();
  const SettingsBlock file = valid_file_block(3);
  machine.put_file("ALT.CFG", block_bytes(file));

  EXPECT_EQ(machine.run("   ALT.CFG other words"), ended_with(1));
  expect_message(machine, 12, 14, "Loading config file ...Ok");
  expect_message(machine, 12, 15, "Updated Huetrace memory image");
  expect_message(machine, 13, 16, activation_line(" ALT  "));
  EXPECT_TRUE(machine.bells.empty());
  EXPECT_EQ(settings_bytes(resident.settings), settings_bytes(file));
  EXPECT_EQ(resident.hot_key_sequence.codes, (std::array<std::uint8_t, 4>{0x38, 0xB8, 0x38, 0xB8}));
}

TEST(InstallWithFile, TheResidentCopyStartsWithTheFilesSettings) {
  InstallerMachine machine;
  const SettingsBlock file = valid_file_block(1);
  machine.put_file("LEFT.CFG", block_bytes(file));

  EXPECT_EQ(machine.run("LEFT.CFG"), resident_end);
  // The box is drawn again for the installed message, which clears the loading message.
  expect_message(machine, 11, 14, std::string(7, ' ') + installed_text + std::string(7, ' '));
  expect_message(machine, 13, 16, activation_line("L SHFT"));
  EXPECT_EQ(settings_bytes(machine.last().settings), settings_bytes(file));
  EXPECT_EQ(machine.last().hot_key_sequence.codes,
            (std::array<std::uint8_t, 4>{0x2A, 0xAA, 0x2A, 0xAA}));
}

TEST(OlderHtResident, IsReportedWithoutABoxAndWithoutTheActivationLine) {
  InstallerMachine machine;
  machine.install_old_ht();
  const auto vectors_before = machine.vectors();

  EXPECT_EQ(machine.run(""), ended_with(1));
  expect_message(machine, 24, 14, already_loaded_text);
  EXPECT_EQ(machine.bells, (std::vector<CursorPosition>{{24, 14}}));
  // Where the box and the activation line would be, the red title page shows.
  EXPECT_EQ(machine.text(10, 13, 60), std::string(60, ' '));
  EXPECT_EQ(machine.attributes(10, 13, 60), std::vector<std::uint8_t>(60, 0x40));
  EXPECT_EQ(machine.text(13, 16, 60), std::string(60, ' '));
  EXPECT_EQ(machine.vectors(), vectors_before);
}

TEST(OlderHtResident, GetsNoSettingsFromAFile) {
  InstallerMachine machine;
  const OldHt& old = machine.install_old_ht();
  machine.put_file("GOOD.CFG", block_bytes(valid_file_block(3)));

  EXPECT_EQ(machine.run("GOOD.CFG"), ended_with(1));
  expect_message(machine, 24, 14, already_loaded_text);
  EXPECT_EQ(old.settings_calls, 0u);
}

}  // namespace
}  // namespace huetrace::testing
