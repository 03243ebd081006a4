// SPDX-License-Identifier: MIT
// PRINTS.COM: a DOS program that prints on LPT1 in every way DOS programs do, a line each, in
// this order: the BIOS (int 17h), DOS's printer output (AH=05h), a handle opened on PRN, one
// created on LPT1, one opened on \DEV\PRN.TXT, a duplicate of the PRN handle, the standard
// printer handle 4, and the BIOS once more. Before it prints on the PRN handle it asks what a
// careful program asks: whether the handle is a device, and whether the device is ready. At the
// end it waits a few timer ticks, so that HTLPT has appended the bytes before the batch goes on.
//
// Exit codes: 0 printed, 1 an open was refused, 2 the PRN handle is no ready device, 3 a write
// took fewer bytes than it was given.
#include <array>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/services.h"

namespace huetrace {
namespace {

struct Texts {
  std::array<char, 16> prn = {"PRN"};
  std::array<char, 16> lpt1 = {"lpt1"};
  std::array<char, 16> dev_prn = {"\\DEV\\PRN.TXT"};
  std::array<char, 16> line = {};
};

[[gnu::section(".resident_image")]] constinit Texts texts;

template <std::size_t n>
std::uint16_t put_line(const char (&text)[n]) {
  for (std::size_t i = 0; i < n - 1; ++i)
    texts.line[i] = text[i];
  return static_cast<std::uint16_t>(n - 1);
}

Registers call(Pc& pc, std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  Registers regs = call_registers(pc);
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  return dos_call(pc, regs);
}

bool write_line(Pc& pc, std::uint16_t handle, std::uint16_t length) {
  const Registers wrote =
      call(pc, 0x4000, handle, length, far_address(pc, texts.line.data()).offset);
  return !wrote.carry() && wrote.ax == length;
}

// Opens (AH=3Dh, for writing) or creates (AH=3Ch) a name; the handle, or 0xFFFF when refused.
std::uint16_t open(Pc& pc, std::uint16_t ax, const std::array<char, 16>& name) {
  const Registers opened = call(pc, ax, 0, 0, far_address(pc, name.data()).offset);
  return opened.carry() ? 0xFFFF : opened.ax;
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &texts);
  for (const char c : "BIOS\r\n") {
    if (c != 0)
      print_character(pc, 0, static_cast<std::uint8_t>(c));
  }
  for (const char c : "FN05\r\n") {
    if (c != 0)
      call(pc, 0x0500, 0, 0, static_cast<std::uint8_t>(c));
  }

  const std::uint16_t prn = open(pc, 0x3D01, texts.prn);
  const std::uint16_t lpt1 = open(pc, 0x3C00, texts.lpt1);
  const std::uint16_t dev_prn = open(pc, 0x3D01, texts.dev_prn);
  if (prn == 0xFFFF || lpt1 == 0xFFFF || dev_prn == 0xFFFF)
    return 1;
  const Registers information = call(pc, 0x4400, prn, 0, 0);
  const Registers status = call(pc, 0x4407, prn, 0, 0);
  if (information.carry() || (information.dx & device_information::device) == 0 || status.carry() ||
      status.al() != 0xFF) {
    return 2;
  }
  const Registers duplicate = call(pc, 0x4500, prn, 0, 0);
  if (duplicate.carry())
    return 1;
  bool all = write_line(pc, prn, put_line("OPEN PRN\r\n"));
  all = write_line(pc, lpt1, put_line("CREATE LPT1\r\n")) && all;
  all = write_line(pc, dev_prn, put_line("DEV PRN\r\n")) && all;
  all = write_line(pc, duplicate.ax, put_line("DUPLICATE\r\n")) && all;
  all = write_line(pc, standard_printer, put_line("HANDLE 4\r\n")) && all;
  for (const std::uint16_t handle : {prn, lpt1, dev_prn, duplicate.ax})
    close_file(pc, handle);
  for (const char c : "BIOS\r\n") {
    if (c != 0)
      print_character(pc, 0, static_cast<std::uint8_t>(c));
  }
  constexpr std::uint32_t ticks_for_the_append = 3;
  const std::uint32_t printed = tick_count(pc);
  while (tick_count(pc) - printed < ticks_for_the_append) {
  }
  return all ? 0 : 3;
}

}  // namespace huetrace
