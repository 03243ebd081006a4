// SPDX-License-Identifier: MIT
// Machine time and the timer that turns it into ticks.
#pragma once

#include <chrono>
#include <cstdint>

namespace huetrace::vpc {

using Nanoseconds = std::chrono::nanoseconds;

enum class ClockKind {
  virtual_time,  // stands still until the machine or a test moves it: deterministic
  real_time,     // follows the host's steady clock: for a machine people use
};

class Clock {
 public:
  explicit Clock(ClockKind kind);

  ClockKind kind() const { return kind_; }
  Nanoseconds now() const { return kind_ == ClockKind::virtual_time ? virtual_now_ : host_time(); }
  // Virtual time jumps to `when`; real time sleeps (or spins, for short waits) until it, to the
  // microsecond, as the speaker's half-periods need.
  void wait_until(Nanoseconds when);
  // The same where a sleep's overshoot of tens of microseconds does not matter (waits for the
  // next timer tick): real time sleeps all the way, never spinning.
  void sleep_until(Nanoseconds when);

 private:
  Nanoseconds host_time() const;

  ClockKind kind_;
  Nanoseconds virtual_now_{0};
  std::chrono::steady_clock::time_point start_;
};

// Channel 0 of the interval timer: 1193182 Hz divided by 65536, about 18.2 ticks a second.
class Timer {
 public:
  static constexpr std::uint64_t input_hz = 1193182;
  static constexpr std::uint64_t divisor = 65536;

  // When tick `index` falls (tick 0 at time 0), exactly, rounded down to a nanosecond.
  static constexpr Nanoseconds tick_time(std::uint64_t index) {
    // index * divisor * 1e9 / input_hz, split so that no product overflows 64 bits.
    constexpr std::uint64_t ns_per_second = 1'000'000'000;
    const std::uint64_t whole = index / input_hz, part = index % input_hz;
    const std::uint64_t scaled = part * divisor;
    const std::uint64_t ns = whole * divisor * ns_per_second + scaled / input_hz * ns_per_second +
                             scaled % input_hz * ns_per_second / input_hz;
    return Nanoseconds{static_cast<Nanoseconds::rep>(ns)};
  }
  static constexpr Nanoseconds period() { return tick_time(1); }

  Nanoseconds next_tick_time() const { return next_tick_time_; }
  // Counts the next tick as fallen.
  void take_tick() { next_tick_time_ = tick_time(++next_tick_); }

 private:
  std::uint64_t next_tick_ = 1;
  // Asked at every safe point, so worked out once a tick rather than by division each time.
  Nanoseconds next_tick_time_ = tick_time(next_tick_);
};

}  // namespace huetrace::vpc
