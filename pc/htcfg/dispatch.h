// SPDX-License-Identifier: MIT
// The key dispatcher that every key the option panel does not use itself goes through.
#pragma once

#include <cstdint>

#include "pc/htcfg/console.h"
#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

// F1 help and the F5, F6, F9 and F10 commands, which the option panel and the colour editor both
// serve; true when `key` was one of them.
bool run_command_key(Pc& pc, HtcfgState& htcfg, KeyCode key);

// Clears the message line, then moves between options, asks to leave, or runs a function key's
// action; any other key does nothing more.
void dispatch_key(Pc& pc, HtcfgState& htcfg, KeyCode key);

}  // namespace huetrace
