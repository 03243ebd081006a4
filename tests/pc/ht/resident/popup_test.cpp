// SPDX-License-Identifier: MIT
// The pop-up context: what a dump changes while it runs and puts back afterwards.
#include "pc/ht/resident/popup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc_layout.h"
#include "tests/pc/ht/ht_machine.h"

namespace huetrace::testing {
namespace {

constexpr std::array<std::uint8_t, 4> popup_vectors = {0x1B, 0x1C, 0x23, 0x24};

struct DosState {
  std::uint16_t psp = 0;
  FarPtr dta;
  std::uint8_t break_state = 0;
  std::array<Vector, 4> vectors = {};
  friend bool operator==(const DosState&, const DosState&) = default;
};

DosState dos_state(Pc& pc) {
  DosState state{get_psp(pc), get_dta(pc), get_break_state(pc), {}};
  for (std::size_t i = 0; i < popup_vectors.size(); ++i) {
    state.vectors[i] = get_vector(pc, popup_vectors[i]);
  }
  return state;
}

struct PopupCase {
  const char* name;
  DosVersion dos;
  bool inside_dos;
};

class PopupContext : public ::testing::TestWithParam<PopupCase> {};

TEST_P(PopupContext, RunsTheDumpAsHtAndPutsTheInterruptedStateBack) {
  const PopupCase& test = GetParam();
  HtMachine machine(HtOptions{test.dos});
  Pc& pc = machine.pc;
  const bool dos3 = test.dos.major >= 3;
  set_break_state(pc, 1);
  EXPECT_FALSE(open_file(pc, far_address(pc, machine.foreground.missing_file.data())).ok);
  const ExtendedError error_before = dos3 ? get_extended_error(pc) : ExtendedError{};
  const DosState before = dos_state(pc);
  const FarPtr stack_before = pc.stack();

  DosState during;
  FarPtr stack_during;
  std::uint8_t critical_error_answer = 0xEE;
  std::uint8_t core_flags_during = 0;
  machine.printer.action_at = 1;
  machine.printer.action = [&] {
    during = dos_state(pc);
    stack_during = pc.stack();
    core_flags_during = machine.ht.core_flags.byte;
    Registers regs;
    interrupt(pc, 0x24, regs);
    critical_error_answer = regs.al();
    interrupt(pc, 0x23, regs);  // Ctrl-C does nothing
    interrupt(pc, 0x1B, regs);
    close_file(pc, 0x77);  // an error of the dump's own
  };
  machine.dump_now(test.inside_dos);
  EXPECT_TRUE(machine.printer.action_ran());
  machine.set_indos(0);
  ASSERT_EQ(machine.dumps(), 1u);

  EXPECT_EQ(during.psp, machine.ht.own_psp);
  EXPECT_EQ(during.dta, machine.ht.own_dta);
  EXPECT_EQ(during.break_state, 0);
  for (std::size_t i = 0; i < popup_vectors.size(); ++i) {
    EXPECT_NE(during.vectors[i], before.vectors[i]) << "vector " << int{popup_vectors[i]};
  }
  EXPECT_EQ(critical_error_answer, dos3 ? 3 : 0);  // fail the call, or ignore the error
  const FarPtr stack_top = machine.ht.popup_stack;
  EXPECT_EQ(stack_during.segment, stack_top.segment);
  EXPECT_LT(stack_during.offset, stack_top.offset);
  EXPECT_GE(stack_during.offset, stack_top.offset - popup_stack_size);
  EXPECT_EQ((core_flags_during & 0x80) != 0, !test.inside_dos);  // popup_outside_dos

  EXPECT_EQ(dos_state(pc), before);
  EXPECT_EQ(pc.stack(), stack_before);
  EXPECT_EQ(machine.ht.core_flags.byte, dos3 ? 0xC0 : 0x80);
  if (dos3) {
    const ExtendedError error_after = get_extended_error(pc);
    EXPECT_EQ(error_after.ax, error_before.ax);
    EXPECT_EQ(error_after.bx, error_before.bx);
    EXPECT_EQ(error_after.cx, error_before.cx);
  } else {
    EXPECT_EQ(machine.probes.count(0x21, 0x59), 0u);
    EXPECT_EQ(machine.probes.count(0x21, 0x5D), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, PopupContext,
                         ::testing::Values(PopupCase{"Dos2FromTimer", {2, 11}, false},
                                           PopupCase{"Dos2FromIdle", {2, 11}, true},
                                           PopupCase{"Dos3FromTimer", {3, 30}, false},
                                           PopupCase{"Dos3FromIdle", {3, 30}, true}),
                         CaseName());

TEST(Popup, OtherProgramsTickHooksWaitForTheEndOfTheDump) {
  HtMachine machine;
  const std::uint32_t start = tick_count(machine.pc);
  machine.printer.action_at = 1;
  machine.printer.action = [&machine] { machine.printer.refusals = 5; };  // five ticks pass
  machine.dump_now(false);
  EXPECT_TRUE(machine.printer.action_ran());
  machine.ticks(3);
  // The tick that started the dump, five within it and three after it.
  EXPECT_EQ(tick_count(machine.pc) - start, 9u);
  std::size_t ticks_seen = 0;
  for (const ProbedCall& call : machine.probes.calls) {
    if (call.vector != 0x1C)
      continue;
    ++ticks_seen;
    EXPECT_EQ(call.ht_core_flags & 0x20, 0) << "user tick hook ran during the dump";
  }
  EXPECT_EQ(ticks_seen, 4u);  // the tick that started the dump, then three after it
}

TEST(Popup, SilencesTheSpeakerForTheDumpAndRestoresIt) {
  HtMachine machine;
  const std::uint8_t tone_on = speaker_bit::timer_gate | speaker_bit::speaker_data;
  out_byte(machine.pc, port::speaker, tone_on);
  std::uint8_t during = 0;
  machine.printer.action_at = 1;
  machine.printer.action = [&] { during = in_byte(machine.pc, port::speaker); };
  machine.dump_now(false);
  EXPECT_TRUE(machine.printer.action_ran());
  EXPECT_EQ(during, speaker_bit::timer_gate);
  EXPECT_EQ(in_byte(machine.pc, port::speaker), tone_on);
}

TEST(Popup, APrinterThatGaveUpIsFollowedByTheWarble) {
  HtMachine machine;
  machine.printer.refuse_all = true;
  machine.dump_now(false);
  EXPECT_EQ(machine.dumps(), 1u);
  EXPECT_FALSE(machine.requested());
  EXPECT_EQ(machine.speaker_cycles(), 200u);
}

struct DosCallCase {
  const char* name;
  DosVersion dos;
  bool inside_dos;
  std::uint8_t function;
  bool raised;
};

class DosCallDuringDump : public ::testing::TestWithParam<DosCallCase> {};

TEST_P(DosCallDuringDump, RaisesTheCriticalErrorFlagOnlyAroundCallsOnTheConsoleStack) {
  const DosCallCase& test = GetParam();
  HtMachine machine(HtOptions{test.dos});
  constexpr std::uint16_t marker = 0x5A5A;
  Registers result;
  std::uint8_t flag_after = 0xEE;
  machine.printer.action_at = 1;
  machine.printer.action = [&] {
    Registers regs;
    regs.set_ah(test.function);
    regs.bp = marker;
    interrupt(machine.pc, 0x21, regs);
    result = regs;
    flag_after = machine.critical_error();
  };
  machine.dump_now(test.inside_dos);
  EXPECT_TRUE(machine.printer.action_ran());

  const ProbedCall* seen = nullptr;
  for (const ProbedCall& call : machine.probes.calls) {
    if (call.vector == 0x21 && call.regs.bp == marker)
      seen = &call;
  }
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->critical_error, test.raised ? 0xFF : 0x00);
  EXPECT_EQ(flag_after, 0);
  if (test.function == 0x51) {
    EXPECT_EQ(result.bx, machine.ht.own_psp);
  }
  if (test.function == 0x30) {
    EXPECT_EQ(result.al(), test.dos.major);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, DosCallDuringDump,
    ::testing::Values(DosCallCase{"ConsoleCallInsideDos", {3, 30}, true, 0x0B, true},
                      DosCallCase{"LowestFunctionInsideDos", {3, 30}, true, 0x01, true},
                      DosCallCase{"VersionInsideDos", {3, 30}, true, 0x30, false},
                      DosCallCase{"PspInsideDos3", {3, 30}, true, 0x51, false},
                      DosCallCase{"PspInsideDos2", {2, 11}, true, 0x51, true},
                      DosCallCase{"ConsoleCallInsideDos2", {2, 11}, true, 0x0B, true},
                      DosCallCase{"ConsoleCallOutsideDos", {3, 30}, false, 0x0B, false},
                      DosCallCase{"PspOutsideDos2", {2, 11}, false, 0x51, false}),
    CaseName());

TEST(Popup, Dos2InsideDosSwitchesThePspWithTheFlagRaised) {
  HtMachine machine(HtOptions{{2, 11}});
  machine.dump_now(true);
  std::size_t psp_calls = 0;
  for (const ProbedCall& call : machine.probes.calls) {
    if (call.vector != 0x21 || (call.regs.ah() != 0x50 && call.regs.ah() != 0x51))
      continue;
    if ((call.ht_core_flags & 0x20) == 0)
      continue;  // outside the dump
    ++psp_calls;
    EXPECT_EQ(call.critical_error, 0xFF);
  }
  EXPECT_EQ(psp_calls, 3u);  // get and set on the way in, set on the way out
}

}  // namespace
}  // namespace huetrace::testing
