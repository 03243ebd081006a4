// ht's command line: as on DOS, `ht [cfgfile]`, with the options every program has.
#pragma once

#include <string>
#include <vector>

#include "programs/options/command_line.h"

namespace huetrace::ht {

struct Options {
  std::vector<std::string> words;  // what DOS would pass in the command tail
};

extern const options::CommandLine<Options> command_line;

}  // namespace huetrace::ht
