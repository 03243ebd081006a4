// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace huetrace::host {

// write() with SIGPIPE held back for this thread: a reader that goes away (a command that ends,
// a FIFO closed) must give EPIPE, not end the whole program.
ssize_t write_without_sigpipe(int descriptor, const std::uint8_t* bytes, std::size_t count);

}  // namespace huetrace::host
