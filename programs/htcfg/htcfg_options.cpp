// SPDX-License-Identifier: MIT
#include "programs/htcfg/htcfg_options.h"

#include <span>

namespace huetrace::htcfg {

const options::CommandLine<Options> command_line{
    {"htcfg", "[OPTION]",
     "HTCFG, full screen in this terminal (at least 80x25): edits the settings of the resident "
     "HT and settings files, whose names are taken from the current directory (drive C:).",
     "Exit status: 0; 1 an older HT is resident; 2 it cannot run (no terminal, a terminal "
     "smaller than 80x25, or bad usage).",
     options::no_completion},
    std::span<const options::Option<Options>>(),
};

}  // namespace huetrace::htcfg
