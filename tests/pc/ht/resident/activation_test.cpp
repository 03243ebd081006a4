// SPDX-License-Identifier: MIT
// Hot-key matching and the deferred activation, on a virtual PC with HT resident.
#include "pc/ht/resident/activation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/pc/ht/ht_machine.h"

namespace huetrace::testing {
namespace {

constexpr std::uint8_t ctrl = 0x1D, ctrl_up = 0x9D;
constexpr std::uint8_t prefix = 0xE0;
constexpr std::uint8_t a_key = 0x1E;

// A script step: a keyboard byte, or (negative) a number of timer ticks that pass.
using Step = int;
constexpr Step ticks(int count) {
  return -count;
}

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  bool requested;
};

void play(HtMachine& machine, const std::vector<Step>& steps) {
  for (const Step step : steps) {
    if (step < 0) {
      machine.ticks(static_cast<std::uint32_t>(-step));
    } else {
      machine.keys({static_cast<std::uint8_t>(step)});
    }
  }
}

// On a BIOS with the keyboard intercept the bytes come as int 15h AH=4Fh calls, and HT reads no
// port: a controller may give a second read of it the next byte waiting. Other int 15h calls, and
// the intercept's own, go on to the BIOS as they came.
TEST(KeyboardIntercept, TakesTheBytesTheBiosHandsOverAndReadsNoPort) {
  HtMachine machine(HtOptions{.keyboard_intercept = true});
  machine.keys({ctrl, ctrl_up, ctrl, ctrl_up});
  EXPECT_FALSE(machine.requested());
  for (const std::uint8_t code : {ctrl, prefix, ctrl, ctrl_up, ctrl, ctrl_up}) {
    Registers regs;
    regs.ax = make_word(keyboard_intercept_function, code);
    regs.set_carry(true);
    interrupt(machine.pc, 0x15, regs);
    EXPECT_EQ(regs.ax, make_word(keyboard_intercept_function, code));
    EXPECT_TRUE(regs.carry());
  }
  EXPECT_TRUE(machine.requested());
  Registers other;
  other.ax = make_word(0xC0, ctrl);
  interrupt(machine.pc, 0x15, other);
  EXPECT_EQ(other.ax, make_word(0xC0, ctrl));
}

class HotKeySequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(HotKeySequence, RequestsADumpOnlyForFourCodesEachWithinTheWindow) {
  HtMachine machine;
  play(machine, GetParam().steps);
  EXPECT_EQ(machine.requested(), GetParam().requested);
  EXPECT_EQ(machine.dumps(), 0u);  // no tick has passed since the last byte
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HotKeySequence,
    ::testing::Values(
        SequenceCase{"FourCodesAtOnce", {ctrl, ctrl_up, ctrl, ctrl_up}, true},
        SequenceCase{"EachNineTicksApart",
                     {ctrl, ticks(9), ctrl_up, ticks(9), ctrl, ticks(9), ctrl_up},
                     true},
        SequenceCase{"TenTickGapForgetsThePartialSequence",
                     {ctrl, ctrl_up, ctrl, ticks(10), ctrl_up},
                     false},
        SequenceCase{"AfterTheGapAWholeSequenceStillWorks",
                     {ctrl, ticks(10), ctrl, ctrl_up, ctrl, ctrl_up},
                     true},
        SequenceCase{"StrayKeyInBetween", {ctrl, ctrl_up, a_key, ctrl, ctrl_up}, false},
        SequenceCase{"PrefixByteInBetween", {ctrl, ctrl_up, prefix, ctrl, ctrl_up}, false},
        SequenceCase{"RightCtrlSendsPrefixes",
                     {prefix, ctrl, prefix, ctrl_up, prefix, ctrl, prefix, ctrl_up},
                     false},
        // Holding the key repeats its press code; the mismatching byte is not tried again as a
        // first code, so an odd number of presses still completes and an even number does not.
        SequenceCase{"RepeatTwoPresses", {ctrl, ctrl, ctrl_up, ctrl, ctrl_up}, false},
        SequenceCase{"RepeatThreePresses", {ctrl, ctrl, ctrl, ctrl_up, ctrl, ctrl_up}, true},
        SequenceCase{"RepeatFourPresses", {ctrl, ctrl, ctrl, ctrl, ctrl_up, ctrl, ctrl_up}, false},
        SequenceCase{
            "RepeatFivePresses", {ctrl, ctrl, ctrl, ctrl, ctrl, ctrl_up, ctrl, ctrl_up}, true}),
    CaseName());

TEST(Activation, OtherProgramsStillSeeEveryKeyboardByte) {
  HtMachine machine;
  machine.press_hot_key();
  EXPECT_EQ(machine.probes.count(0x09), 4u);
}

TEST(Activation, TheNextSafeTickServesTheRequest) {
  HtMachine machine;
  machine.press_hot_key();
  machine.ticks(1);
  EXPECT_EQ(machine.dumps(), 1u);
  EXPECT_FALSE(machine.requested());
  EXPECT_EQ(machine.ht.retry_ticks, 0);
  EXPECT_EQ(machine.ht.core_flags.byte, 0xC0);  // popup_outside_dos and dos3 only
  EXPECT_EQ(machine.speaker_cycles(), 0u);
  EXPECT_FALSE(machine.printer.bytes.empty());
}

// Something that makes every timer check unsafe while it lasts.
struct Hazard {
  const char* name;
  // Sets the hazard up and lets `count` ticks pass under it.
  std::function<void(HtMachine&, std::uint32_t count)> ticks_under_hazard;
};

void ticks_inside_probe(HtMachine& machine, std::uint8_t vector, std::uint32_t count,
                        const std::function<void()>& trigger) {
  auto armed = std::make_shared<bool>(true);
  machine.probes.action = [&machine, vector, count, armed](std::uint8_t number, Registers&) {
    if (number != vector || !*armed)
      return;
    *armed = false;
    enable_interrupts(machine.pc);
    machine.ticks(count);
  };
  trigger();
}

const Hazard hazards[] = {
    {"DosInsideACall",
     [](HtMachine& m, std::uint32_t n) {
       m.set_indos(1);
       m.ticks(n);
       m.set_indos(0);
     }},
    {"CriticalErrorFlag",
     [](HtMachine& m, std::uint32_t n) {
       m.set_critical_error(1);
       m.ticks(n);
       m.set_critical_error(0);
     }},
    {"PrintScreenRunning",
     [](HtMachine& m, std::uint32_t n) {
       m.set_print_screen_running(true);
       m.ticks(n);
       m.set_print_screen_running(false);
     }},
    {"DiskCall",
     [](HtMachine& m, std::uint32_t n) {
       ticks_inside_probe(m, 0x13, n, [&m] {
         Registers regs;
         interrupt(m.pc, 0x13, regs);
       });
     }},
    // Ticks that fall while the keyboard's BIOS handler is still in service.
    {"HardwareInterruptInService",
     [](HtMachine& m, std::uint32_t n) {
       ticks_inside_probe(m, 0x09, n, [&m] { m.keys({a_key}); });
     }},
};

class UnsafeMoment : public ::testing::TestWithParam<Hazard> {};

TEST_P(UnsafeMoment, WaitsSevenChecksThenDropsTheRequestWithTheWarble) {
  HtMachine machine;
  machine.press_hot_key();
  GetParam().ticks_under_hazard(machine, 7);
  EXPECT_TRUE(machine.requested());
  EXPECT_EQ(machine.speaker_cycles(), 0u);

  GetParam().ticks_under_hazard(machine, 1);
  EXPECT_FALSE(machine.requested());
  EXPECT_EQ(machine.speaker_cycles(), 200u);  // ten times two bursts of ten cycles
  machine.ticks(5);
  EXPECT_EQ(machine.dumps(), 0u);
}

TEST_P(UnsafeMoment, ServesAtTheFirstSafeTickWithinTheCountdown) {
  HtMachine machine;
  machine.press_hot_key();
  GetParam().ticks_under_hazard(machine, 6);
  EXPECT_EQ(machine.dumps(), 0u);
  machine.ticks(1);
  EXPECT_EQ(machine.dumps(), 1u);
  EXPECT_EQ(machine.speaker_cycles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hazards, UnsafeMoment, ::testing::ValuesIn(hazards), CaseName());

TEST(Activation, IdleCallsServeWhileDosWaitsForConsoleInputAndResetTheCountdown) {
  HtMachine machine;
  machine.set_indos(1);
  machine.press_hot_key();
  machine.ticks(5);
  EXPECT_EQ(machine.dumps(), 0u);
  EXPECT_EQ(machine.ht.retry_ticks, 3);

  machine.idle_call();
  EXPECT_EQ(machine.dumps(), 1u);
  EXPECT_EQ(machine.ht.retry_ticks, 0);
  EXPECT_EQ(machine.probes.count(0x28), 1u);  // the previous idle handler ran after the dump

  // The next request again gets eight timer checks.
  machine.press_hot_key();
  machine.ticks(7);
  EXPECT_TRUE(machine.requested());
  machine.ticks(1);
  EXPECT_FALSE(machine.requested());
  EXPECT_EQ(machine.speaker_cycles(), 200u);
}

struct IdleCase {
  const char* name;
  std::uint8_t indos;
  std::uint8_t critical_error;
  bool print_screen;
  bool served;
};

class IdleCall : public ::testing::TestWithParam<IdleCase> {};

TEST_P(IdleCall, ServesOnlyWhenDosIsAtMostInItsConsoleWait) {
  const IdleCase& idle = GetParam();
  HtMachine machine;
  machine.press_hot_key();
  machine.set_indos(idle.indos);
  machine.set_critical_error(idle.critical_error);
  machine.set_print_screen_running(idle.print_screen);
  dos_idle(machine.pc);
  EXPECT_EQ(machine.dumps(), idle.served ? 1u : 0u);
  EXPECT_EQ(machine.requested(), !idle.served);
  EXPECT_EQ(machine.probes.count(0x28), 1u);
}

INSTANTIATE_TEST_SUITE_P(States, IdleCall,
                         ::testing::Values(IdleCase{"DosNotEntered", 0, 0, false, true},
                                           IdleCase{"ConsoleWait", 1, 0, false, true},
                                           IdleCase{"NestedDos", 2, 0, false, false},
                                           IdleCase{"CriticalErrorInNestedDos", 2, 1, false, false},
                                           IdleCase{"CriticalErrorFlagRaised", 0, 0xFF, false,
                                                    false},
                                           IdleCase{"PrintScreen", 1, 0, true, false}),
                         CaseName());

TEST(Activation, IdleCallsNeverCountTheRequestDown) {
  HtMachine machine;
  machine.press_hot_key();
  machine.set_indos(2);
  for (int i = 0; i < 20; ++i)
    dos_idle(machine.pc);
  EXPECT_TRUE(machine.requested());
  EXPECT_EQ(machine.ht.retry_ticks, 0);
}

TEST(Activation, ASequenceCompletedDuringADumpIsDroppedWithIt) {
  HtMachine machine;
  machine.printer.action_at = 5;
  machine.printer.action = [&machine] {
    machine.press_hot_key();
    machine.printer.refusals = 3;  // ticks that fall within the dump find the new request
  };
  machine.press_hot_key();
  machine.ticks(1);
  EXPECT_TRUE(machine.printer.action_ran());
  EXPECT_EQ(machine.probes.count(0x09), 8u);  // the second sequence did arrive
  EXPECT_FALSE(machine.requested());
  machine.ticks(20);
  EXPECT_EQ(machine.dumps(), 1u);
  EXPECT_EQ(machine.speaker_cycles(), 0u);
}

TEST(Activation, TicksDuringADumpStillCloseThePartialWindow) {
  HtMachine machine;
  std::uint8_t position_during = 0;
  bool window_open_during = false;
  machine.printer.action_at = 5;
  machine.printer.action = [&] {
    machine.keys({ctrl, ctrl_up});
    position_during = machine.ht.sequence_position;
    window_open_during = machine.ht.request_flags.has(RequestFlag::window_open);
    machine.printer.refusals = 12;  // a time-out a tick: more than ten ticks within the dump
  };
  machine.press_hot_key();
  machine.ticks(1);
  EXPECT_TRUE(machine.printer.action_ran());
  EXPECT_EQ(position_during, 2);
  EXPECT_TRUE(window_open_during);
  EXPECT_EQ(machine.ht.sequence_position, 0);
  EXPECT_FALSE(machine.ht.request_flags.has(RequestFlag::window_open));
}

}  // namespace
}  // namespace huetrace::testing
