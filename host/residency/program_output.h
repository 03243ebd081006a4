// SPDX-License-Identifier: MIT
// Runs a program by its argument list (no shell sees any of it) and gives what it wrote on its
// standard output, within bounds of time and size.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "host/expected/expected.h"

namespace huetrace::host {

struct ProgramOutput {
  std::string text;
};

// The program is looked for in PATH, and runs in a process group of its own. An error says why
// there is no output: the program could not be started, wrote more than `max_bytes`, took longer
// than `time_limit` (its process group is then killed: it and what it started), or ended with a
// failing status (with the first line of what it wrote on standard error).
Expected<ProgramOutput> program_output(const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds time_limit, std::size_t max_bytes);

}  // namespace huetrace::host
