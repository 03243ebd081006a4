// SPDX-License-Identifier: MIT
// The lock that keeps two installs started at once from both becoming resident. An installer
// takes it when no resident copy answers and holds it until its resident machine listens (or it
// ends); one that finds it held waits, then asks again and finds that copy.
#pragma once

#include <chrono>
#include <filesystem>

#include "host/posix/unique_fd.h"

namespace huetrace::host {

class InstallLock {
 public:
  explicit InstallLock(std::filesystem::path file) : file_(std::move(file)) {}

  // Takes the lock, waiting up to `patience` for another installer; false if it did not get it.
  bool acquire(std::chrono::milliseconds patience);
  bool held() const { return static_cast<bool>(fd_); }
  // Gives it up; a child that inherited it must also let go of its copy.
  void release() { fd_.reset(); }

 private:
  std::filesystem::path file_;
  UniqueFd fd_;
};

}  // namespace huetrace::host
