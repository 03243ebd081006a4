// SPDX-License-Identifier: MIT
#include "host/posix/pipe_pair.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace huetrace::host {

Expected<PipePair, std::error_code> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return Unexpected(std::error_code(errno, std::generic_category()));
  return PipePair{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

bool make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace huetrace::host
