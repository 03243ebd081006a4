// SPDX-License-Identifier: MIT
// HTCFG from start to end: screen set-up and title page, the resident HT's identity and settings,
// the main screen and the option panel, and the way out.
#pragma once

#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

// Ends the program through DOS: status 1 when an older HT is resident, 0 otherwise.
void htcfg_main(Pc& pc, HtcfgState& htcfg);

}  // namespace huetrace
