// SPDX-License-Identifier: MIT
// The help window (F1): over the main screen until any key, then the screen exactly as it was.
#pragma once

#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

void show_help(Pc& pc, HtcfgState& htcfg);

}  // namespace huetrace
