// SPDX-License-Identifier: MIT
// The project's own sample screens, one per family of printed screen, built from code so that
// they can be made again and checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace huetrace::samples {

struct SampleScreen {
  std::string file;                     // name in samples/
  std::vector<std::string> print_args;  // htprint options it needs besides the file
  std::vector<std::uint8_t> bytes;
};

std::vector<SampleScreen> sample_screens();

}  // namespace huetrace::samples
