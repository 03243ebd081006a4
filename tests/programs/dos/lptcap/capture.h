// SPDX-License-Identifier: MIT
// LPTCAP: a resident stand-in for the printers DOSBox lacks. It answers int 17h itself, keeps
// every byte printed in a memory block of its own, and hands the bytes to a later run of itself,
// which writes them to a file.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace huetrace::lptcap {

// A function of int 17h that no BIOS has: AL = query (BX = buffer segment, DX:CX = bytes kept,
// carry set when bytes were lost to a full buffer) or AL = reset. It is only called once the
// int 17h vector is known to lead to LPTCAP (by the signature in its record), since DOSBox ends
// the emulator on an int 17h function it does not know.
inline constexpr std::uint8_t capture_function = 0xCF;
inline constexpr std::uint8_t query = 0;
inline constexpr std::uint8_t reset = 1;
using Signature = std::array<char, 8>;
inline constexpr Signature signature = {"LPTCAP"};

inline constexpr std::uint16_t buffer_paragraphs = 0x4000;  // 256 KiB

struct Capture {
  Signature signature = lptcap::signature;
  Vector previous;  // never continued at: the handler answers every call
  std::uint16_t buffer_segment = 0;
  std::uint32_t count = 0;
  bool overflow = false;
};

// The int 17h handler; it never passes a call on, since DOSBox's own int 17h ends the emulator on
// functions it does not know.
bool printer_handler(Pc& pc, Registers& regs);

}  // namespace huetrace::lptcap
