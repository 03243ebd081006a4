// SPDX-License-Identifier: MIT
// The 8259 interrupt controller, as far as a PC's BIOS and resident programs use it: a request
// and an in-service bit per line, fixed priorities (line 0 first), end of interrupt, and a read
// of either register chosen by the last command.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace huetrace::vpc {

namespace irq {
inline constexpr unsigned timer = 0;
inline constexpr unsigned keyboard = 1;
inline constexpr unsigned lines = 8;
}  // namespace irq

// The interrupt number of each line: the BIOS programs the controller to start at int 08h.
inline constexpr std::uint8_t first_irq_vector = 0x08;

class Pic {
 public:
  // A line that is already requested stays requested once: requests do not pile up.
  void request(unsigned line) { request_ |= bit(line); }
  bool requested(unsigned line) const { return (request_ & bit(line)) != 0; }
  // The request register as one word: nothing to deliver costs one test.
  bool any_requested() const { return request_ != 0; }
  bool in_service(unsigned line) const { return (in_service_ & bit(line)) != 0; }

  // The requested line that the controller would pass to the processor now: one of higher
  // priority than every line in service.
  std::optional<unsigned> next_deliverable() const {
    if (request_ == 0)
      return std::nullopt;
    const auto line = static_cast<unsigned>(std::countr_zero(request_));
    // The line itself and every line above it in priority must be out of service.
    if ((in_service_ & ((2u << line) - 1)) != 0)
      return std::nullopt;
    return line;
  }
  // The processor takes the interrupt of `line`: in service until an end of interrupt.
  void acknowledge(unsigned line);

  void write_command(std::uint8_t value);
  std::uint8_t read_status() const { return read_in_service_ ? in_service_ : request_; }

 private:
  static constexpr std::uint8_t bit(unsigned line) { return static_cast<std::uint8_t>(1u << line); }

  std::uint8_t request_ = 0;
  std::uint8_t in_service_ = 0;
  bool read_in_service_ = false;
};

}  // namespace huetrace::vpc
