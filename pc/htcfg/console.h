// SPDX-License-Identifier: MIT
// HTCFG's keyboard, clock and standard output: the key reader with its key codes, timed waits,
// and lines for DOS's standard output.
#pragma once

#include <cstdint>

#include "pc/htcfg/htcfg_state.h"
#include "platform/ascii.h"
#include "platform/pc.h"

namespace huetrace {

// What read_key gives: a character as its own code (1 to 255), an extended key as 256 and up.
using KeyCode = std::uint16_t;

namespace key {
inline constexpr KeyCode backspace = ascii::backspace;
inline constexpr KeyCode enter = ascii::carriage_return;
inline constexpr KeyCode escape = ascii::escape;
inline constexpr KeyCode plus = '+';
inline constexpr KeyCode minus = '-';
inline constexpr KeyCode up = 256;
inline constexpr KeyCode down = 257;
inline constexpr KeyCode left = 258;
inline constexpr KeyCode right = 259;
inline constexpr KeyCode home = 260;
inline constexpr KeyCode end = 261;
inline constexpr KeyCode page_up = 262;
inline constexpr KeyCode page_down = 263;
inline constexpr KeyCode f1 = 264;
inline constexpr KeyCode f2 = 265;
inline constexpr KeyCode f3 = 266;
inline constexpr KeyCode f4 = 267;
inline constexpr KeyCode f5 = 268;
inline constexpr KeyCode f6 = 269;
inline constexpr KeyCode f7 = 270;
inline constexpr KeyCode f8 = 271;
inline constexpr KeyCode f9 = 272;
inline constexpr KeyCode f10 = 273;
inline constexpr KeyCode insert = 274;
inline constexpr KeyCode del = 275;
}  // namespace key

// Waits for a key (DOS key input without echo) and gives its code, never 0. Extended keys the
// table does not know are passed over.
KeyCode read_key(Pc& pc);

// The answer that confirms a question on the message line.
constexpr bool is_yes(KeyCode answer) {
  return answer == 'Y' || answer == 'y';
}

// Waits until the BIOS tick count has moved on by `ticks` (18 a second).
void wait_ticks(Pc& pc, std::uint32_t ticks);
void wait_seconds(Pc& pc, std::uint16_t seconds);

// Writes a NUL-terminated text to standard output as it stands.
void write_standard_output(Pc& pc, HtcfgState& htcfg, const char* text);

}  // namespace huetrace
