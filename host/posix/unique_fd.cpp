// SPDX-License-Identifier: MIT
#include "host/posix/unique_fd.h"

#include <unistd.h>

namespace huetrace::host {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = fd;
}

}  // namespace huetrace::host
