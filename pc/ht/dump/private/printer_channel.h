// SPDX-License-Identifier: MIT
// Every byte of a dump goes to the printer here: one BIOS printer call per byte on the port that
// `lpt_port` names, offered again while the printer reports time-out.
#pragma once

#include <cstdint>
#include <span>

#include "pc/ht/dump/private/dump.h"
#include "pc/ht/dump/private/strip.h"

namespace huetrace {

// How long one byte is offered to a printer that keeps refusing it: 30 seconds of timer ticks.
inline constexpr std::uint16_t printer_patience_ticks = 546;

void send_byte(Dump& dump, std::uint8_t byte);

// The bytes of `entry` up to its mark (or its end), the mark not sent.
void send_string(Dump& dump, std::span<const std::uint8_t> entry);

// Every byte of `bytes`, whatever its value.
void send_bytes(Dump& dump, std::span<const std::uint8_t> bytes);

// Makes `ink` current and selects it: ESC r ink.
void send_ink(Dump& dump, std::uint8_t ink);

// Prints `strip` as one bit-image line, its columns worked out as they are sent, with blank
// leading columns replaced by a head move and blank trailing ones left out. The caller ends the
// line with CR.
void send_image_line(Dump& dump, const Strip& strip);

}  // namespace huetrace
