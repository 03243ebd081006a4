// SPDX-License-Identifier: MIT
// Waits a test makes, each with a limit: a test that would hang fails with a message instead.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace huetrace::testing {

// Far more than any wait of a passing test takes, even on a loaded machine.
inline constexpr std::chrono::seconds hang_limit{20};

// Whether `done` came true within `limit`, asked about every millisecond.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = hang_limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= give_up)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The child's wait status once it has ended. A child that runs on past `limit` is killed (by its
// id, which the test has from starting it) and reaped, and gives none.
inline std::optional<int> wait_for_child(pid_t child,
                                         std::chrono::milliseconds limit = hang_limit) {
  int status = 0;
  pid_t ended = 0;
  if (wait_until([&] { return (ended = ::waitpid(child, &status, WNOHANG)) != 0; }, limit))
    return ended == child ? std::optional(status) : std::nullopt;
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return std::nullopt;
}

// A thread that the test waits for at most `hang_limit` once it is told to end. One that runs on
// still uses what the test would free, so the test cannot go on: the process ends with a message
// that names the thread, which fails the test rather than hanging it.
class BoundedThread {
 public:
  BoundedThread(std::string what, std::function<void()> body)
      : what_(std::move(what)), ended_(ended_promise_.get_future()) {
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      ended_promise_.set_value();
    });
  }
  ~BoundedThread() { join(); }
  BoundedThread(const BoundedThread&) = delete;
  BoundedThread& operator=(const BoundedThread&) = delete;

  void join() {
    if (!thread_.joinable())
      return;
    if (ended_.wait_for(hang_limit) != std::future_status::ready) {
      std::fprintf(stderr, "%s did not end within %lld seconds: the test hangs, ending it\n",
                   what_.c_str(), static_cast<long long>(hang_limit.count()));
      std::abort();
    }
    thread_.join();
  }

 private:
  std::string what_;
  std::promise<void> ended_promise_;
  std::future<void> ended_;
  std::thread thread_;
};

}  // namespace huetrace::testing
