// SPDX-License-Identifier: MIT
#include "platform/virtual/private/clock.h"

#include <thread>

namespace huetrace::vpc {

Clock::Clock(ClockKind kind) : kind_(kind), start_(std::chrono::steady_clock::now()) {}

Nanoseconds Clock::host_time() const {
  return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now() - start_);
}

void Clock::wait_until(Nanoseconds when) {
  if (kind_ == ClockKind::virtual_time) {
    sleep_until(when);
    return;
  }
  // A sleep overshoots by tens of microseconds, too much for the speaker's half-periods: the last
  // stretch of every wait spins, and a wait no longer than that spins whole. Longer waits (a
  // program polling the tick count) sleep most of the way instead of keeping a processor busy.
  constexpr Nanoseconds spin_below = std::chrono::microseconds(200);
  const auto deadline = start_ + when;
  if (when - now() > spin_below)
    std::this_thread::sleep_until(deadline - spin_below);
  while (std::chrono::steady_clock::now() < deadline) {
  }
}

void Clock::sleep_until(Nanoseconds when) {
  if (kind_ == ClockKind::virtual_time) {
    if (when > virtual_now_)
      virtual_now_ = when;
    return;
  }
  std::this_thread::sleep_until(start_ + when);
}

}  // namespace huetrace::vpc
