#include "platform/virtual/private/clock.h"

#include <thread>

namespace huetrace::vpc {

Clock::Clock(ClockKind kind) : kind_(kind), start_(std::chrono::steady_clock::now()) {}

Nanoseconds Clock::now() const {
  if (kind_ == ClockKind::virtual_time)
    return virtual_now_;
  return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now() - start_);
}

void Clock::wait_until(Nanoseconds when) {
  if (kind_ == ClockKind::virtual_time) {
    if (when > virtual_now_)
      virtual_now_ = when;
    return;
  }
  // The scheduler's sleeps are too coarse for a delay loop's microseconds, so short waits spin.
  constexpr Nanoseconds spin_below = std::chrono::milliseconds(2);
  const auto deadline = start_ + when;
  if (when - now() > spin_below)
    std::this_thread::sleep_until(deadline - spin_below);
  while (std::chrono::steady_clock::now() < deadline) {
  }
}

}  // namespace huetrace::vpc
