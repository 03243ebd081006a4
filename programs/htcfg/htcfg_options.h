// SPDX-License-Identifier: MIT
// htcfg's command line: as on DOS, no arguments, with the options every program has.
#pragma once

#include "programs/options/command_line.h"

namespace huetrace::htcfg {

struct Options {};

extern const options::CommandLine<Options> command_line;

}  // namespace huetrace::htcfg
