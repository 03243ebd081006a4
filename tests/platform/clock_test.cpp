// Machine time: the timer's 18.2 Hz ticks, the BIOS tick count and the delay loop.
#include <gtest/gtest.h>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

struct Program {};

TEST(Clock, TickTimesFollowTheTimerDivisor) {
  // Tick n falls at n * 65536 / 1193182 s.
  EXPECT_EQ(vpc::Timer::tick_time(1).count(), 54925401);  // 65536e9 / 1193182, rounded down
  EXPECT_EQ(vpc::Timer::tick_time(1193182).count(), 65536'000'000'000);
  EXPECT_EQ(vpc::Timer::tick_time(18).count(), 18 * 65536'000'000'000 / 1193182);
}

TEST(Clock, TicksReachTheBiosCountAndTheTimeService) {
  Pc pc;
  pc.start_program<Program>("");
  pc.advance_ticks(5);
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 5);
  EXPECT_EQ(tick_count(pc), 5u);
  pc.advance(std::chrono::seconds(10));  // 10 s hold 182 ticks
  EXPECT_EQ(tick_count(pc), 5u + 182u);
}

TEST(Clock, TicksWhileInterruptsAreDisabledDoNotPileUp) {
  Pc pc;
  pc.start_program<Program>("");
  disable_interrupts(pc);
  pc.advance_ticks(4);
  poll_interrupts(pc);
  EXPECT_EQ(tick_count(pc), 0u);  // a service call is a safe point, but IF is clear
  enable_interrupts(pc);
  poll_interrupts(pc);
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 1);
}

TEST(Clock, MidnightWrapsTheCountAndSetsTheFlagOnce) {
  Pc pc;
  pc.start_program<Program>("");
  write_word(pc, bios_data::tick_count_low, 0x00AF);
  write_word(pc, bios_data::tick_count_low.plus(2), 0x0018);
  pc.advance_ticks(1);
  Registers regs = call_registers(pc);
  interrupt(pc, 0x1A, regs);
  EXPECT_EQ(regs.cx, 0);
  EXPECT_EQ(regs.dx, 0);
  EXPECT_NE(regs.al(), 0);
  regs = call_registers(pc);
  interrupt(pc, 0x1A, regs);
  EXPECT_EQ(regs.al(), 0);
}

TEST(Clock, DelayLoopTakesItsPassesOfMachineTime) {
  MachineConfig config;
  config.delay_pass = std::chrono::microseconds(2);
  Pc pc(config);
  pc.start_program<Program>("");
  delay_loop(pc, 50);
  EXPECT_EQ(pc.now(), std::chrono::microseconds(100));
  delay_loop(pc, 60000);  // 120 ms: two ticks fall, delivered as one at the end of the loop
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 1);
}

TEST(Clock, RealClockFollowsTheHostsTime) {
  MachineConfig config;
  config.clock = ClockKind::real_time;
  Pc pc(config);
  pc.start_program<Program>("");
  const auto start = std::chrono::steady_clock::now();
  delay_loop(pc, 2000);  // 2 ms at 1 us a pass
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
  pc.advance(std::chrono::milliseconds(60));  // a tick falls within, and is delivered
  EXPECT_EQ(read_word(pc, bios_data::tick_count_low), 1);
  EXPECT_GE(pc.now(), std::chrono::milliseconds(62));
}

}  // namespace
}  // namespace huetrace
