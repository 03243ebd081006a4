// SPDX-License-Identifier: MIT
// Starting another program: posix_spawn with the arguments as a list (never through a shell
// unless the caller runs one), its standard streams wired as asked.
#pragma once

#include <sys/types.h>

#include <string>
#include <system_error>
#include <vector>

#include "host/expected/expected.h"

namespace huetrace::host {

struct SpawnOptions {
  // The program is looked for in PATH, as a shell would; else it is the path given.
  bool search_path = false;
  // Standard input reads /dev/null; else it is `input` when given, else this process's.
  bool input_from_null = false;
  // Descriptors that become the program's standard input, output and error; -1 keeps this
  // process's.
  int input = -1;
  int output = -1;
  int errors = -1;
  // A process group of its own, so that a signal to the group reaches what the program starts.
  bool own_process_group = false;
  // No signal held back, and SIGPIPE, SIGTERM, SIGINT and SIGHUP as a fresh program has them,
  // whatever this process holds back or ignores.
  bool default_signals = false;
};

// The started program's process, or why it could not be started. `arguments` begin with the
// program.
Expected<pid_t, std::error_code> spawn(const std::vector<std::string>& arguments,
                                       const SpawnOptions& options = {});

}  // namespace huetrace::host
