// SPDX-License-Identifier: MIT
// A pipe's two ends, each closed on exec and when dropped.
#pragma once

#include <system_error>

#include "host/expected/expected.h"
#include "host/posix/unique_fd.h"

namespace huetrace::host {

struct PipePair {
  UniqueFd read, write;
};

// A new pipe; the system's reason when it has none to give (descriptors used up).
Expected<PipePair, std::error_code> make_pipe();

// The descriptor's reads or writes no longer wait: they fail with EAGAIN instead. False when it
// could not be changed.
bool make_nonblocking(int fd);

}  // namespace huetrace::host
