// SPDX-License-Identifier: MIT
// Hardware interrupts: delivered at safe points only while IF is set, nested when a handler
// enables interrupts, and seen in the interrupt controller's in-service register.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Probe {
  Vector previous{};
  bool enable_before_call = false;
  std::uint16_t ticks_before_call = 0, ticks_after_call = 0;
  std::array<std::uint8_t, 2> in_service{};  // before and after the previous handler ran
  std::uint16_t stack_segment = 0;
  std::uint16_t entries = 0;
};

std::uint8_t read_in_service(Pc& pc) {
  out_byte(pc, port::pic_command, pic::read_in_service);
  return in_byte(pc, port::pic_command);
}

std::uint16_t ticks(Pc& pc) {
  return read_word(pc, bios_data::tick_count_low);
}

// int 09h: chains to the BIOS, lets two timer ticks fall, optionally enables interrupts, then
// makes a service call, the next safe point.
bool keyboard_probe(Pc& pc, Registers& regs) {
  auto& probe = own_record<Probe>(pc);
  ++probe.entries;
  probe.in_service[0] = read_in_service(pc);
  call_as_interrupt(pc, probe.previous, regs);
  probe.in_service[1] = read_in_service(pc);
  delay_loop(pc, 60000);  // 60 ms at the nominal 1 us a pass: a tick falls
  if (probe.enable_before_call)
    enable_interrupts(pc);
  probe.ticks_before_call = ticks(pc);
  equipment_list(pc);
  probe.ticks_after_call = ticks(pc);
  return false;
}

class Nesting : public testing::TestWithParam<bool> {};

TEST_P(Nesting, HandlerIsInterruptedAtItsNextServiceCallOnlyWhenItEnabledInterrupts) {
  const bool enables = GetParam();
  Pc pc;
  auto& probe = pc.start_program<Probe>("");
  probe.enable_before_call = enables;
  probe.previous = get_vector(pc, 0x09);
  set_vector(pc, 0x09, handler_vector(pc, keyboard_probe, probe.previous));

  const std::array<std::uint8_t, 1> key{0x1E};
  pc.queue_scan_codes(key);
  poll_interrupts(pc);
  ASSERT_EQ(probe.entries, 1);
  EXPECT_EQ(probe.in_service[0], 0x02);  // IRQ 1 in service until the BIOS's end of interrupt
  EXPECT_EQ(probe.in_service[1], 0x00);
  EXPECT_EQ(probe.ticks_before_call, 0);
  EXPECT_EQ(probe.ticks_after_call, enables ? 1 : 0);
  EXPECT_EQ(ticks(pc), 1);  // without nesting the tick comes once the handler returned
}

INSTANTIATE_TEST_SUITE_P(EnablesInterrupts, Nesting, testing::Bool());

TEST(HardwareInterrupts, TimerHandlerSeesItsLineInServiceUntilTheBiosEndsIt) {
  Pc pc;
  auto& probe = pc.start_program<Probe>("");
  const Handler timer_probe = [](Pc& machine, Registers& regs) {
    auto& own = own_record<Probe>(machine);
    own.in_service[0] = read_in_service(machine);
    call_as_interrupt(machine, own.previous, regs);
    own.in_service[1] = read_in_service(machine);
    return false;
  };
  probe.previous = get_vector(pc, 0x08);
  set_vector(pc, 0x08, handler_vector(pc, timer_probe, probe.previous));
  EXPECT_EQ(read_in_service(pc), 0x00);
  pc.advance_ticks(1);
  EXPECT_EQ(probe.in_service[0], 0x01);
  EXPECT_EQ(probe.in_service[1], 0x00);
}

TEST(HardwareInterrupts, PicReadsRequestsUntilTold0x0B) {
  vpc::Pic pic;
  pic.request(vpc::irq::keyboard);
  EXPECT_EQ(pic.read_status(), 0x02);  // the request register by default
  pic.write_command(pic::read_in_service);
  EXPECT_EQ(pic.read_status(), 0x00);
  pic.acknowledge(vpc::irq::keyboard);
  EXPECT_EQ(pic.read_status(), 0x02);
  pic.request(vpc::irq::timer);
  EXPECT_EQ(pic.next_deliverable(), 0u);  // line 0 outranks the line in service
  pic.acknowledge(vpc::irq::timer);
  EXPECT_EQ(pic.next_deliverable(), std::nullopt);
  pic.write_command(pic::end_of_interrupt);  // ends the highest: line 0
  EXPECT_EQ(pic.read_status(), 0x02);
  pic.write_command(pic::end_of_interrupt);
  EXPECT_EQ(pic.read_status(), 0x00);
}

TEST(HardwareInterrupts, InterruptArrivingAfterAStackSwitchRunsOnTheSwitchedStack) {
  Pc pc;
  auto& probe = pc.start_program<Probe>("");
  const Handler stack_probe = [](Pc& machine, Registers& regs) {
    auto& own = own_record<Probe>(machine);
    own.stack_segment = regs.ss;
    call_as_interrupt(machine, own.previous, regs);
    return false;
  };
  probe.previous = get_vector(pc, 0x08);
  set_vector(pc, 0x08, handler_vector(pc, stack_probe, probe.previous));

  const FarPtr own_stack{0x0400, pc.current_psp()};
  disable_interrupts(pc);
  const FarPtr caller_stack = switch_stack(pc, own_stack);
  enable_interrupts(pc);
  pc.advance_ticks(1);
  EXPECT_EQ(probe.stack_segment, own_stack.segment);
  EXPECT_EQ(pc.stack(), own_stack);
  disable_interrupts(pc);
  EXPECT_EQ(switch_stack(pc, caller_stack), own_stack);
  enable_interrupts(pc);
  pc.advance_ticks(1);
  EXPECT_EQ(probe.stack_segment, caller_stack.segment);
}

bool count_keyboard_entry(Pc& pc, Registers&) {
  ++own_record<Probe>(pc).entries;
  return true;
}

TEST(SafePointHook, RunsAtEverySafePointOnceAndWhatItQueuesArrivesThere) {
  Pc pc;
  auto& probe = pc.start_program<Probe>("");
  probe.previous = get_vector(pc, 0x09);
  set_vector(pc, 0x09, handler_vector(pc, count_keyboard_entry, probe.previous));
  int calls = 0;
  bool queue_key = false;
  pc.on_safe_point([&](Pc& at) {
    ++calls;
    equipment_list(at);  // a service call of its own is a safe point too, but not another call
    if (std::exchange(queue_key, false)) {
      const std::array<std::uint8_t, 1> key{0x1E};
      at.queue_scan_codes(key);
    }
  });
  equipment_list(pc);
  EXPECT_EQ(calls, 1);
  delay_loop(pc, 10);
  poll_interrupts(pc);
  EXPECT_EQ(calls, 3);
  queue_key = true;
  poll_interrupts(pc);
  EXPECT_EQ(probe.entries, 1);  // the key queued inside the hook was delivered at that safe point

  int replaced_calls = 0;
  pc.on_safe_point([&](Pc&) { ++replaced_calls; });
  poll_interrupts(pc);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(replaced_calls, 1);
}

TEST(Ports, SpeakerWritesAreRecordedWithTheirTimes) {
  Pc pc;
  pc.start_program<Probe>("");
  out_byte(pc, port::speaker, 0x4C);
  delay_loop(pc, 50);
  out_byte(pc, port::speaker, 0x4C | speaker_bit::speaker_data);
  EXPECT_EQ(in_byte(pc, port::speaker), 0x4E);
  const std::vector<SpeakerWrite> expected{{std::chrono::microseconds(0), 0x4C},
                                           {std::chrono::microseconds(50), 0x4E}};
  EXPECT_EQ(pc.speaker_writes(), expected);
}

TEST(Ports, ClearedSpeakerRecordHoldsOnlyLaterWrites) {
  Pc pc;
  pc.start_program<Probe>("");
  out_byte(pc, port::speaker, 0x4C);
  pc.clear_speaker_writes();
  EXPECT_TRUE(pc.speaker_writes().empty());
  delay_loop(pc, 50);
  out_byte(pc, port::speaker, 0x4E);
  const std::vector<SpeakerWrite> expected{{std::chrono::microseconds(50), 0x4E}};
  EXPECT_EQ(pc.speaker_writes(), expected);
}

TEST(Ports, CrtStatusRetraceBitTogglesAtTheBaseTheDataAreaNames) {
  for (const bool mono : {false, true}) {
    MachineConfig config;
    config.monochrome = mono;
    Pc pc(config);
    const auto status = static_cast<std::uint16_t>(read_word(pc, bios_data::crt_controller_port) +
                                                   display::crt_status_offset);
    EXPECT_EQ(status, mono ? 0x3BA : 0x3DA);
    const std::uint8_t first = in_byte(pc, status) & display::crt_status_retrace;
    const std::uint8_t second = in_byte(pc, status) & display::crt_status_retrace;
    EXPECT_NE(first, second);
  }
}

}  // namespace
}  // namespace huetrace
