// SPDX-License-Identifier: MIT
// A full disk for this process and the programs it starts: files cannot grow past `bytes` while
// the limit stands. Writes then fail with EFBIG; with `signal_ignored` false the programs started
// meanwhile get SIGXFSZ as a user's `ulimit -f` gives it, unless they hold it back themselves.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace huetrace::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes, bool signal_ignored = true) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    const rlimit limit{bytes, previous_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    previous_handler_ = signal(SIGXFSZ, signal_ignored ? SIG_IGN : SIG_DFL);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previous_handler_ = SIG_DFL;
};

}  // namespace huetrace::testing
