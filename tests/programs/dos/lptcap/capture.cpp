// SPDX-License-Identifier: MIT
#include "tests/programs/dos/lptcap/capture.h"

#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace::lptcap {
namespace {

constexpr std::uint8_t print_function = 0x00;
constexpr std::uint8_t ready = printer_status::not_busy | printer_status::selected;
constexpr std::uint32_t capacity = std::uint32_t{buffer_paragraphs} * 16;

void keep(Pc& pc, Capture& capture, std::uint8_t byte) {
  if (capture.count == capacity) {
    capture.overflow = true;
    return;
  }
  const FarPtr at{static_cast<std::uint16_t>(capture.count % 16),
                  static_cast<std::uint16_t>(capture.buffer_segment + capture.count / 16)};
  write_byte(pc, at, byte);
  ++capture.count;
}

}  // namespace

bool printer_handler(Pc& pc, Registers& regs) {
  auto& capture = own_record<Capture>(pc);
  if (regs.ah() == capture_function) {
    if (regs.al() == reset) {
      capture.count = 0;
      capture.overflow = false;
    }
    regs.bx = capture.buffer_segment;
    regs.cx = static_cast<std::uint16_t>(capture.count);
    regs.dx = static_cast<std::uint16_t>(capture.count >> 16);
    regs.set_carry(capture.overflow);
    return false;
  }
  if (regs.ah() == print_function)
    keep(pc, capture, regs.al());
  regs.set_ah(ready);
  return false;
}

}  // namespace huetrace::lptcap
