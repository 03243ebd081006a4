// SPDX-License-Identifier: MIT
// htkeys's command line.
#pragma once

#include <cstdint>

#include "host/link/link_frame.h"
#include "programs/options/command_line.h"

namespace huetrace::htkeys {

constexpr std::uint16_t tick_ms = 55;

struct Options {
  bool hot_key = false;
  std::uint16_t spacing_ms = tick_ms;
  host::link::KeyBytes keys;
};

extern const options::CommandLine<Options> command_line;

}  // namespace huetrace::htkeys
