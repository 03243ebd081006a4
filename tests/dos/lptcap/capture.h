// LPTCAP: a resident stand-in for the printers DOSBox lacks. It answers int 17h itself, keeps
// every byte printed in a memory block of its own, and hands the bytes to a later run of itself,
// which writes them to a file.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace huetrace::lptcap {

// A function of int 17h that no BIOS has: AL = query (BX = buffer segment, DX:CX = bytes kept,
// AL = 1 when bytes were lost to a full buffer) or AL = reset. The reply word in AX says that
// LPTCAP answered.
inline constexpr std::uint8_t capture_function = 0xCF;
inline constexpr std::uint8_t query = 0;
inline constexpr std::uint8_t reset = 1;
inline constexpr std::uint16_t reply = 0x4C43;

inline constexpr std::uint16_t buffer_paragraphs = 0x4000;  // 256 KiB
inline constexpr std::uint16_t resident_stack_bytes = 384;

struct Capture {
  Vector previous;  // never continued at: the handler answers every call
  std::uint16_t buffer_segment = 0;
  std::uint32_t count = 0;
  bool overflow = false;
  std::array<std::uint8_t, resident_stack_bytes> resident_stack = {};
};

// The int 17h handler; it never passes a call on, since DOSBox's own int 17h ends the emulator on
// functions it does not know.
bool printer_handler(Pc& pc, Registers& regs);

}  // namespace huetrace::lptcap
