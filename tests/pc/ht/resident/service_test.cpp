// SPDX-License-Identifier: MIT
// The resident service interrupt: its register contract and the keyboard-wait idling.
#include "pc/ht/resident/service.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/pc/ht/ht_machine.h"

namespace huetrace::testing {
namespace {

constexpr std::uint16_t identify = 0x3F3F, put_settings = 0x5544, get_settings = 0x5354;

// Every register set to something of its own, the flags included.
Registers distinct_registers(const HtMachine& machine, std::uint16_t ax) {
  Registers regs = machine.foreground_registers();
  regs.ax = ax;
  regs.bx = 0x1111;
  regs.cx = 0x2222;
  regs.dx = 0x3333;
  regs.di = 0x4444;
  regs.bp = 0x5555;
  regs.flags = cpu_flag::carry | cpu_flag::zero;
  return regs;
}

SettingsBytes numbered_block() {
  SettingsBytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(7 * i + 3);
  return bytes;
}

TEST(ServiceHook, IdentifyAnswersKxAndChangesNothingElse) {
  HtMachine machine;
  const Registers before = distinct_registers(machine, identify);
  Registers after = machine.service_call(before);
  EXPECT_EQ(after.ax, 0x4B58);
  after.ax = before.ax;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
  EXPECT_EQ(machine.probes.count(0x16), 0u);
}

TEST(ServiceHook, IdentifyAnswersWhileADumpRuns) {
  HtMachine machine;
  std::uint16_t answer = 0;
  machine.printer.action_at = 3;
  machine.printer.action = [&] { answer = machine.service_call(identify).ax; };
  machine.dump_now(false);
  EXPECT_TRUE(machine.printer.action_ran());
  EXPECT_EQ(answer, 0x4B58);
}

TEST(ServiceHook, GetReturnsExactlyWhatWasPutWrongChecksumIncluded) {
  HtMachine machine;
  const SettingsBytes sent = numbered_block();  // checksum byte 3: wrong for this block
  machine.foreground.block = settings_from_bytes(sent);
  const Registers put_before = distinct_registers(machine, put_settings);
  const Registers put_after = machine.service_call(put_before);
  EXPECT_EQ(settings_bytes(machine.ht.settings), sent);

  machine.foreground.block = SettingsBlock{};
  const Registers get_after = machine.service_call(distinct_registers(machine, get_settings));
  EXPECT_EQ(settings_bytes(machine.foreground.block), sent);

  for (const Registers& after : {put_after, get_after}) {
    EXPECT_EQ(after.bx, put_before.bx);
    EXPECT_EQ(after.cx, put_before.cx);
    EXPECT_EQ(after.dx, put_before.dx);
    EXPECT_EQ(after.di, put_before.di);
    EXPECT_EQ(after.bp, put_before.bp);
    EXPECT_EQ(after.ds, put_before.ds);
    EXPECT_EQ(after.es, put_before.es);
    EXPECT_EQ(after.flags, put_before.flags);
  }
}

TEST(ServiceHook, PutTakesTheNewActivationKeyAtOnce) {
  HtMachine machine;
  machine.foreground.block = builtin_block;
  machine.foreground.block.hot_key = 3;
  machine.service_call(put_settings);
  EXPECT_EQ(machine.ht.hot_key_sequence.codes,
            (std::array<std::uint8_t, 4>{0x38, 0xB8, 0x38, 0xB8}));
  EXPECT_EQ(std::string(machine.ht.banner.data() + 19, 6), " ALT  ");

  machine.keys({0x1D, 0x9D, 0x1D, 0x9D});
  EXPECT_FALSE(machine.requested());
  machine.keys({0x38, 0xB8, 0x38, 0xB8});
  EXPECT_TRUE(machine.requested());
}

TEST(ServiceHook, PutOfAKeyWithoutTableEntrySelectsCtrl) {
  HtMachine machine(HtOptions{{3, 30}, 2});
  machine.foreground.block = builtin_block;
  machine.foreground.block.hot_key = 7;
  machine.service_call(put_settings);
  EXPECT_EQ(machine.ht.settings.hot_key, 7);  // the block is taken as it is
  EXPECT_EQ(std::string(machine.ht.banner.data() + 19, 6), " CTRL ");
  machine.keys({0x1D, 0x9D, 0x1D, 0x9D});
  EXPECT_TRUE(machine.requested());
}

TEST(ServiceHook, GetAppliesTheResidentKey) {
  HtMachine machine;
  machine.ht.settings.hot_key = 1;  // as a block written in place would leave it
  machine.service_call(get_settings);
  EXPECT_EQ(machine.ht.hot_key_sequence.codes,
            (std::array<std::uint8_t, 4>{0x2A, 0xAA, 0x2A, 0xAA}));
  EXPECT_EQ(machine.foreground.block.hot_key, 1);
}

// Outside an in-DOS dump, every call but the three service codes gets what the BIOS alone gives.
class PassThrough : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(PassThrough, BehavesExactlyAsWithoutHt) {
  HtMachine machine;
  Pc plain;
  auto& plain_program = plain.start_program<Foreground>("");
  for (Pc* pc : {&machine.pc, &plain})
    pc->type_keystroke(0x1E, 'a');

  Registers with_ht = distinct_registers(machine, GetParam());
  Registers without_ht = with_ht;
  without_ht.ds = without_ht.es = far_address(plain, &plain_program.block).segment;
  without_ht.si = far_address(plain, &plain_program.block).offset;
  with_ht = machine.service_call(with_ht);
  interrupt(plain, 0x16, without_ht);

  EXPECT_EQ(with_ht.ax, without_ht.ax);
  EXPECT_EQ(with_ht.flags, without_ht.flags);
  EXPECT_EQ(with_ht.bx, without_ht.bx);
  ASSERT_EQ(machine.probes.count(0x16), 1u);
  EXPECT_EQ(machine.probes.calls.back().regs.ax, GetParam());
  EXPECT_EQ(settings_bytes(machine.ht.settings), settings_bytes(builtin_block));
}

INSTANTIATE_TEST_SUITE_P(Functions, PassThrough,
                         ::testing::Values(0x3F3E, 0x3F40, 0x3F00, 0x5545, 0x5543, 0x5500, 0x5355,
                                           0x5353, 0x0000, 0x0100, 0x1000, 0x1100, 0x0200),
                         [](const ::testing::TestParamInfo<std::uint16_t>& call) {
                           return std::to_string(call.param);
                         });

// Runs `calls` as another program would while a dump runs that began inside DOS, with the
// DOS bytes set to `indos` and `critical_error` for the length of the calls.
void during_in_dos_dump(HtMachine& machine, std::uint8_t indos, std::uint8_t critical_error,
                        const std::function<void()>& calls) {
  machine.printer.action_at = 1;
  machine.printer.action = [&] {
    machine.set_indos(indos);
    machine.set_critical_error(critical_error);
    calls();
    machine.set_indos(1);
    machine.set_critical_error(0);
  };
  machine.dump_now(true);
  EXPECT_TRUE(machine.printer.action_ran());
  ASSERT_EQ(machine.dumps(), 1u);
}

std::size_t idle_calls_during_dump(const HtMachine& machine) {
  std::size_t count = 0;
  for (const ProbedCall& call : machine.probes.calls) {
    if (call.vector == 0x28 && (call.ht_core_flags & 0x20) != 0)
      ++count;
  }
  return count;
}

TEST(KeyWaitIdling, AnEmptyCheckIdlesOnceWhenDosWaitsForTheConsole) {
  HtMachine machine;
  Registers result;
  during_in_dos_dump(machine, 1, 0, [&] {
    Registers regs = distinct_registers(machine, 0x0142);
    regs.flags = 0;
    result = machine.service_call(regs);
  });
  EXPECT_TRUE(result.zero());
  EXPECT_EQ(result.ax, 0x0142);
  EXPECT_EQ(result.bx, 0x1111);
  EXPECT_EQ(result.bp, 0x5555);
  EXPECT_EQ(idle_calls_during_dump(machine), 1u);
  for (const ProbedCall& call : machine.probes.calls) {
    if (call.vector == 0x28 && (call.ht_core_flags & 0x20) != 0) {
      EXPECT_NE(call.ht_core_flags & 0x10, 0);  // in_key_wait_idle
    }
  }
  EXPECT_FALSE(machine.ht.core_flags.has(CoreFlag::in_key_wait_idle));
}

TEST(KeyWaitIdling, AnEmptyCheckInNestedDosDoesNotIdle) {
  HtMachine machine;
  Registers result;
  during_in_dos_dump(machine, 2, 0, [&] { result = machine.service_call(0x1100); });
  EXPECT_TRUE(result.zero());
  EXPECT_EQ(idle_calls_during_dump(machine), 0u);
}

TEST(KeyWaitIdling, AReadIdlesAtEveryEmptyCheckUntilAKeyComes) {
  HtMachine machine;
  int idle_calls = 0;
  machine.probes.action = [&](std::uint8_t vector, Registers&) {
    if (vector == 0x28 && machine.ht.core_flags.has(CoreFlag::popup_active) && ++idle_calls == 3) {
      machine.pc.type_keystroke(0x1E, 'a');
    }
  };
  Registers result;
  during_in_dos_dump(machine, 1, 0, [&] { result = machine.service_call(0x0000); });
  EXPECT_EQ(result.ax, 0x1E61);
  EXPECT_EQ(idle_calls_during_dump(machine), 3u);
}

TEST(KeyWaitIdling, ACheckWithAKeyWaitingLeavesItInTheBuffer) {
  HtMachine machine;
  Registers first, second;
  during_in_dos_dump(machine, 1, 0, [&] {
    machine.pc.type_keystroke(0x1E, 'a');
    first = machine.service_call(0x1100);
    second = machine.service_call(0x1000);
  });
  EXPECT_FALSE(first.zero());
  EXPECT_EQ(first.ax, 0x1E61);
  EXPECT_EQ(second.ax, 0x1E61);
  EXPECT_EQ(idle_calls_during_dump(machine), 0u);
}

TEST(KeyWaitIdling, OtherFunctionsPassStraightThrough) {
  HtMachine machine;
  during_in_dos_dump(machine, 1, 0, [&] { machine.service_call(0x0200); });
  EXPECT_EQ(machine.probes.count(0x16, 0x02), 1u);
  EXPECT_EQ(machine.probes.count(0x16, 0x01), 0u);
  EXPECT_EQ(idle_calls_during_dump(machine), 0u);
}

TEST(KeyWaitIdling, OutsideAnInDosDumpAnEmptyCheckGoesStraightToTheBios) {
  HtMachine machine;
  machine.printer.action_at = 1;
  machine.printer.action = [&] { machine.service_call(0x0100); };
  machine.dump_now(false);
  EXPECT_TRUE(machine.printer.action_ran());
  EXPECT_EQ(machine.probes.count(0x16, 0x01), 1u);
  EXPECT_EQ(idle_calls_during_dump(machine), 0u);
}

struct CtrlCCase {
  const char* name;
  std::uint8_t indos;
  std::uint8_t critical_error;
  std::uint16_t expected;
};

class CtrlCInKeyWait : public ::testing::TestWithParam<CtrlCCase> {};

TEST_P(CtrlCInKeyWait, IsSwallowedOnlyWhenDosIsNestedOrInACriticalError) {
  const CtrlCCase& test = GetParam();
  HtMachine machine;
  Registers result;
  during_in_dos_dump(machine, test.indos, test.critical_error, [&] {
    machine.pc.type_keystroke(0x2E, 0x03);
    machine.pc.type_keystroke(0x1E, 'a');
    result = machine.service_call(0x0000);
  });
  EXPECT_EQ(result.ax, test.expected);
}

INSTANTIATE_TEST_SUITE_P(DosStates, CtrlCInKeyWait,
                         ::testing::Values(CtrlCCase{"DosNotEntered", 0, 0, 0x2E03},
                                           CtrlCCase{"ConsoleWait", 1, 0, 0x2E03},
                                           CtrlCCase{"NestedDos", 2, 0, 0x1E61},
                                           CtrlCCase{"CriticalError", 1, 1, 0x1E61}),
                         CaseName());

TEST(ServiceHook, APutDuringADumpGovernsTheRestOfIt) {
  HtMachine machine;
  // A screen of 'X' in colour 1 throughout.
  for (std::uint16_t cell = 0; cell < 80 * 25; ++cell) {
    write_word(machine.pc, FarPtr{static_cast<std::uint16_t>(cell * 2), 0xB800}, 0x0158);
  }
  SettingsBlock first = builtin_block;
  first.options = option::no_header;
  first.text_inks[1] = ink::violet;
  SettingsBlock second = first;
  second.text_inks[1] = ink::cyan;
  machine.ht.settings = first;
  machine.foreground.block = second;
  machine.printer.action_at = 200;
  machine.printer.action = [&] { machine.service_call(put_settings); };
  machine.dump_now(false);
  EXPECT_TRUE(machine.printer.action_ran());

  // The ink commands of the body: the first block's ink up to the put, the second's after it.
  std::vector<std::uint8_t> inks;
  const auto& bytes = machine.printer.bytes;
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == 0x1B && bytes[i + 1] == 'r' && bytes[i + 2] < ink::count) {
      inks.push_back(bytes[i + 2]);
    }
  }
  ASSERT_FALSE(inks.empty());
  const auto change = std::find(inks.begin(), inks.end(), ink::cyan);
  ASSERT_NE(change, inks.end());
  EXPECT_TRUE(std::all_of(inks.begin(), change, [](auto ink) { return ink == ink::violet; }));
  EXPECT_TRUE(std::all_of(change, inks.end(), [](auto ink) { return ink == ink::cyan; }));
  EXPECT_EQ(settings_bytes(machine.ht.settings), settings_bytes(second));
}

}  // namespace
}  // namespace huetrace::testing
