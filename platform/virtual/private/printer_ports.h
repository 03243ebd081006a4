// SPDX-License-Identifier: MIT
// LPT1 to LPT3, each with the sink the host attached to it, or none.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/pc_layout.h"

namespace huetrace {

// Where a printer port's bytes go. A sink that cannot take a byte now says so; the BIOS then
// reports a time-out and the program offers the byte again.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual bool take(std::uint8_t byte) = 0;
};

namespace vpc {

class PrinterPorts {
 public:
  static constexpr unsigned count = printer_port_count;

  void attach(unsigned port, PrinterSink* sink) { sinks_.at(port) = sink; }
  // Told of every byte offered to a port that does not exist.
  void on_missing_port(std::function<void(unsigned port)> told) { missing_ = std::move(told); }
  // True when the port exists, has a sink and the sink took the byte.
  bool offer(unsigned port, std::uint8_t byte) {
    if (port >= count) {
      if (missing_)
        missing_(port);
      return false;
    }
    return sinks_[port] != nullptr && sinks_[port]->take(byte);
  }

 private:
  std::array<PrinterSink*, count> sinks_{};
  std::function<void(unsigned port)> missing_;
};

}  // namespace vpc
}  // namespace huetrace
