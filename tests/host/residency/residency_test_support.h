// SPDX-License-Identifier: MIT
// What the link and residency tests share: a private temporary folder, and a resident machine
// (the tests' own resident program on a real-time virtual PC) answering on a socket in it.
#pragma once

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/link/link_folder.h"
#include "host/link/link_server.h"
#include "host/residency/residency.h"
#include "platform/virtual/machine.h"
#include "tests/host/bounded_wait.h"
#include "tests/host/residency/test_resident.h"

namespace huetrace::testing {

// A fresh folder of mode 0700 under the system's temporary folder, removed with what it holds.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A machine with the test resident installed, listening on `socket`; its loop runs on a thread
// of its own until the object goes, so the test's thread can be the caller. A loop that stops
// turning fails the test (see BoundedThread) rather than hanging it.
class RunningResident {
 public:
  explicit RunningResident(const std::filesystem::path& socket, PrinterSink* lpt1 = nullptr);
  ~RunningResident();
  RunningResident(const RunningResident&) = delete;
  RunningResident& operator=(const RunningResident&) = delete;

  // Only while the loop is stopped, or for fields the test reads after the loop has set them.
  TestResident& resident() { return *resident_; }
  host::LinkServer& server() { return *server_; }
  host::ResidentMachine& machine() { return *machine_; }
  // Runs `change` on the loop's thread between two turns of the loop, and waits for it: at most
  // hang_limit for the loop to take it (else it throws, the change not made), and as long again
  // for the change to end (else the process ends with a message, the change still running).
  void on_loop(const std::function<void()>& change);

 private:
  Pc pc_;
  TestResident* resident_ = nullptr;
  std::unique_ptr<host::LinkServer> server_;
  std::unique_ptr<host::ResidentMachine> machine_;
  enum class Change { none, pending, running };
  std::function<void()> change_;  // set by on_loop while the state is none
  std::atomic<Change> change_state_{Change::none};
  volatile std::sig_atomic_t stop_ = 0;
  std::optional<BoundedThread> loop_;
};

}  // namespace huetrace::testing
