// SPDX-License-Identifier: MIT
// The commands that move the working block as a whole: load a settings file (F5), save one (F6),
// set the defaults (F9) and write it into the resident HT (F10).
#pragma once

#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

void set_defaults(HtcfgState& htcfg);

// Reads `input_name` into the load buffer and takes it into the working block when its magic and
// checksum verify; true when it did.
bool load_settings_file(Pc& pc, HtcfgState& htcfg);
// Stores the checksum in the working block and writes its 42 bytes under `output_name`; true when
// all of them were written.
bool save_settings_file(Pc& pc, HtcfgState& htcfg);

void load_command(Pc& pc, HtcfgState& htcfg);
void save_command(Pc& pc, HtcfgState& htcfg);
void defaults_command(Pc& pc, HtcfgState& htcfg);
void update_command(Pc& pc, HtcfgState& htcfg);

}  // namespace huetrace
