// The key dispatcher that every key the option panel does not use itself goes through.
#pragma once

#include <cstdint>

#include "config/console.h"
#include "config/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

// Clears the message line, then moves between options, asks to leave, or runs a function key's
// action; any other key does nothing more.
void dispatch_key(Pc& pc, HtcfgState& htcfg, KeyCode key);

}  // namespace huetrace
