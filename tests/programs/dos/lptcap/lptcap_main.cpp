// SPDX-License-Identifier: MIT
// LPTCAP.COM: `LPTCAP` stays resident and captures; `LPTCAP W FILE` writes what was captured to
// FILE and starts afresh. Exit codes: 0 done, 1 usage or no resident copy, 2 bytes were lost, 3 the
// file could not be written.
#include <array>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/pc_layout.h"
#include "platform/services.h"
#include "tests/programs/dos/dos_test_kit.h"
#include "tests/programs/dos/lptcap/capture.h"

namespace huetrace {
namespace {

using namespace lptcap;

constexpr std::uint8_t printer_vector = 0x17;
constexpr std::uint16_t whole_segment_paragraphs = 0x1000;
constexpr std::uint16_t write_chunk = 0x8000;

[[gnu::section(".resident_image")]] constinit Capture capture;

bool capture_is_resident(Pc& pc) {
  FarPtr resident;
  return dos_test::find_resident_copy(pc, printer_vector, &capture, signature, resident);
}

Registers capture_call(Pc& pc, std::uint8_t what) {
  Registers regs = call_registers(pc);
  regs.ax = make_word(capture_function, what);
  interrupt(pc, printer_vector, regs);
  return regs;
}

int install(Pc& pc) {
  if (capture_is_resident(pc))
    return 1;
  // The buffer comes from DOS, which first has to get back what lies beyond this segment.
  Registers regs = call_registers(pc);
  regs.set_ah(0x4A);
  regs.es = far_address(pc, &capture).segment;
  regs.bx = whole_segment_paragraphs;
  dos_call(pc, regs);
  regs = call_registers(pc);
  regs.set_ah(0x48);
  regs.bx = buffer_paragraphs;
  regs = dos_call(pc, regs);
  if (regs.carry())
    return 3;
  capture.buffer_segment = regs.ax;
  capture.previous = get_vector(pc, printer_vector);
  set_vector(pc, printer_vector, handler_vector(pc, printer_handler, capture.previous));
  stay_resident(pc, 0, 0);  // the platform keeps the resident part
  return 0;
}

int write_captured(Pc& pc, FarPtr name) {
  if (!capture_is_resident(pc))
    return 1;
  const Registers state = capture_call(pc, query);
  const DosResult created = create_file(pc, name);
  if (!created.ok)
    return 3;
  std::uint32_t left = std::uint32_t{state.dx} << 16 | state.cx;
  std::uint16_t segment = state.bx;
  bool written = true;
  while (left > 0 && written) {
    const auto chunk = static_cast<std::uint16_t>(left < write_chunk ? left : write_chunk);
    const DosResult wrote = write_file(pc, created.value, FarPtr{0, segment}, chunk);
    written = wrote.ok && wrote.value == chunk;
    left -= chunk;
    segment = static_cast<std::uint16_t>(segment + chunk / 16);
  }
  written = close_file(pc, created.value).ok && written;
  capture_call(pc, reset);
  if (!written)
    return 3;
  return state.carry() ? 2 : 0;
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &capture);
  dos_test::CommandWords words(pc);
  std::array<char, 8> command = {};
  if (!words.next(command))
    return install(pc);
  std::array<char, 80> name = {};
  if (!dos_test::same_text(command.data(), "W") || !words.next(name))
    return 1;
  return write_captured(pc, far_address(pc, name.data()));
}

}  // namespace huetrace
