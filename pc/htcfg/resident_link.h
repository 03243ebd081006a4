// SPDX-License-Identifier: MIT
// HTCFG's side of the resident service interrupt (common/settings/resident_service.h): the three
// calls it makes, each with the settings block in HTCFG's own record.
#pragma once

#include <cstdint>

#include "pc/common/settings/resident_service.h"
#include "pc/common/settings/settings_block.h"
#include "platform/pc.h"

namespace huetrace::resident_link {

std::uint16_t identify(Pc& pc);
// `block` lies in the program's own record, which is where DS:SI can point.
void get_settings(Pc& pc, SettingsBlock& block);
void put_settings(Pc& pc, const SettingsBlock& block);

}  // namespace huetrace::resident_link
