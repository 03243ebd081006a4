// SPDX-License-Identifier: MIT
// The one-line file-name field of F5 and F6.
#pragma once

#include <cstdint>

#include "pc/htcfg/console.h"
#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

// Edits `field` at (column, row) in the current attribute until Enter or Esc, and gives that key.
// A field that holds text shows it and goes on after it; Esc keeps what was typed. It takes up to
// 12 characters from "." to "z", and Backspace; every other key does nothing.
KeyCode edit_file_name(Pc& pc, HtcfgState& htcfg, std::uint8_t column, std::uint8_t row,
                       FileNameField& field);

}  // namespace huetrace
