// SPDX-License-Identifier: MIT
// The option panel, HTCFG's resting state: nine options of the working block, one line each in the
// Options box, moved between with the cursor keys and changed with "+" and "-".
#pragma once

#include <cstdint>

#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

inline constexpr std::uint8_t option_count = 9;

// Writes option `index`'s line with its current value at its row.
void paint_option(Pc& pc, HtcfgState& htcfg, std::uint8_t index, bool highlighted);

// One step of option `index` in the direction of "+" (up) or "-" (down).
void change_option(SettingsBlock& block, std::uint8_t index, bool up);

// Runs until the user leaves (the leave confirmation included).
void option_panel(Pc& pc, HtcfgState& htcfg);

}  // namespace huetrace
