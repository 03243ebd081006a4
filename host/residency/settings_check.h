// SPDX-License-Identifier: MIT
// Settings that reach the resident copy from outside (over the link, from any program) may hold
// values that HTCFG's editor never makes: a dump follows them as they are, and the log says so.
#pragma once

#include <string>
#include <vector>

#include "pc/common/settings/settings_block.h"

namespace huetrace::host {

// One line for each value that HTCFG could not have made, saying what HTCFG makes instead.
std::vector<std::string> values_htcfg_cannot_make(const SettingsBlock& block);

}  // namespace huetrace::host
