// SPDX-License-Identifier: MIT
// Machine time: the timer's 18.2 Hz ticks, the BIOS tick count and the delay loop.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

using namespace std::chrono_literals;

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

// The interrupts a program saw, in order: 8 for a tick, 9 for a keyboard byte.
struct Arrivals {
  Vector previous_timer{}, previous_keyboard{};
  std::array<std::uint8_t, 8> seen{};
  std::size_t count = 0;
};

template <std::uint8_t number>
bool note_arrival(Pc& pc, Registers& regs) {
  auto& arrivals = own_record<Arrivals>(pc);
  if (arrivals.count < arrivals.seen.size())
    arrivals.seen[arrivals.count++] = number;
  call_as_interrupt(pc, number == 0x08 ? arrivals.previous_timer : arrivals.previous_keyboard,
                    regs);
  return false;
}

// A real clock is not read at every service call: what fell is still delivered, soon and in
// order.
TEST(Clock, OnARealClockServiceCallsSeeEveryTickSoonAndBeforeLaterKeys) {
  MachineConfig config;
  config.clock = ClockKind::real_time;
  Pc pc(config);
  auto& arrivals = pc.start_program<Arrivals>("");
  arrivals.previous_timer = get_vector(pc, 0x08);
  set_vector(pc, 0x08, handler_vector(pc, note_arrival<0x08>, arrivals.previous_timer));
  arrivals.previous_keyboard = get_vector(pc, 0x09);
  set_vector(pc, 0x09, handler_vector(pc, note_arrival<0x09>, arrivals.previous_keyboard));

  // Calls that do nearly nothing, for two ticks and more: each tick is delivered at the first
  // clock reading after it fell, and one call in safe_points_per_clock_read reads the clock.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < 2 * vpc::Timer::period() + 5ms)
    equipment_list(pc);
  const std::chrono::nanoseconds loop_end = pc.now();
  for (unsigned call = 0; call < Pc::safe_points_per_clock_read; ++call)
    equipment_list(pc);
  EXPECT_GE(pc.recent_time(), loop_end);
  std::size_t fallen = 0;
  while (vpc::Timer::tick_time(fallen + 1) <= pc.recent_time())
    ++fallen;
  EXPECT_GE(fallen, 2u);
  EXPECT_EQ(arrivals.count, fallen);

  // A tick falls while nothing runs, then a key comes: the tick is delivered first.
  const std::size_t before = arrivals.count;
  std::this_thread::sleep_for(vpc::Timer::period());
  const std::array<std::uint8_t, 1> key{0x1E};
  pc.queue_scan_codes(key);
  equipment_list(pc);
  ASSERT_GE(arrivals.count, before + 2);
  EXPECT_EQ(arrivals.seen[before], 0x08);
  EXPECT_EQ(arrivals.seen[arrivals.count - 1], 0x09);
}

}  // namespace
}  // namespace huetrace
