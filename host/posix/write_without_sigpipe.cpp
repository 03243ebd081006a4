// SPDX-License-Identifier: MIT
#include "host/posix/write_without_sigpipe.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace huetrace::host {

ssize_t write_without_sigpipe(int descriptor, const std::uint8_t* bytes, std::size_t count) {
  sigset_t pipe_signal, previous;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  const ssize_t written = ::write(descriptor, bytes, count);
  const int write_errno = errno;
  if (written < 0 && write_errno == EPIPE) {
    // Take the SIGPIPE this write raised off again, unless one was pending before.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&previous, SIGPIPE) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec no_wait{0, 0};
      sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = write_errno;
  return written;
}

}  // namespace huetrace::host
