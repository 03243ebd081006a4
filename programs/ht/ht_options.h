// SPDX-License-Identifier: MIT
// ht's command line: as on DOS, `ht [cfgfile]`, with the options every program has, and the
// questions a resident copy answers: how it is, and to end.
#pragma once

#include <string>
#include <vector>

#include "programs/options/command_line.h"

namespace huetrace::ht {

enum class Action { install, status, stop };

struct Options {
  Action action = Action::install;
  std::vector<std::string> words;  // what DOS would pass in the command tail
};

extern const options::CommandLine<Options> command_line;

}  // namespace huetrace::ht
