// SPDX-License-Identifier: MIT
// The system BIOS apart from video: the timer and keyboard interrupts, the keyboard, printer,
// equipment, disk and time services, and the data area they keep.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/pc.h"
#include "platform/virtual/private/handler_table.h"
#include "platform/virtual/private/memory.h"
#include "platform/virtual/private/printer_ports.h"

namespace huetrace::vpc {

struct BiosConfig {
  bool monochrome = false;
  std::chrono::nanoseconds printer_time_out{0};
};

class Bios {
 public:
  Bios(Pc& pc, Memory& memory, PrinterPorts& printers, const BiosConfig& config)
      : pc_(pc), memory_(memory), printers_(printers), config_(config) {}

  // Fills the data area and points every vector at a BIOS routine (a plain return for those
  // the BIOS does not serve); DOS takes over its own vectors afterwards.
  void install(HandlerTable& table);

  // Puts a keystroke at the end of the keyboard buffer; false when the buffer is full.
  bool put_keystroke(std::uint8_t scan_code, std::uint8_t character);

 private:
  void timer_tick(Registers& regs);
  void equipment_service(Registers& regs);
  void disk_service(Registers& regs);
  void keyboard_byte(Registers& regs);
  // A key's make or break code: the shift state changes, or a keystroke goes into the buffer.
  void key_code(std::uint8_t code, bool after_e0);
  void keyboard_service(Registers& regs);
  void printer_service(Registers& regs);
  void time_service(Registers& regs);

  // The keystroke a make code gives under the current shift state; scan code 0 for none.
  struct Keystroke {
    std::uint8_t scan_code = 0, character = 0;
  };
  Keystroke translate(std::uint8_t make_code, bool after_e0) const;
  bool peek_keystroke(Keystroke& key) const;
  void remove_keystroke();

  Pc& pc_;
  Memory& memory_;
  PrinterPorts& printers_;
  BiosConfig config_;
};

}  // namespace huetrace::vpc
