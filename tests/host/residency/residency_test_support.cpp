// SPDX-License-Identifier: MIT
#include "tests/host/residency/residency_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace huetrace::testing {

namespace {

MachineConfig real_time_machine() {
  MachineConfig config;
  config.clock = ClockKind::real_time;
  config.idle_tick_limit.reset();
  return config;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "huetrace-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

RunningResident::RunningResident(const std::filesystem::path& socket, PrinterSink* lpt1)
    : pc_(real_time_machine()) {
  resident_ = &install_test_resident(pc_);
  auto listening = host::LinkServer::open(socket);
  if (!listening)
    throw std::runtime_error(listening.error());
  server_ = std::make_unique<host::LinkServer>(std::move(*listening));
  machine_ = std::make_unique<host::ResidentMachine>(pc_, *server_);
  if (lpt1 != nullptr)
    machine_->attach_printer(0, *lpt1);
  loop_.emplace("the resident machine's loop", [this] {
    while (stop_ == 0) {
      machine_->run_once(std::chrono::milliseconds(5));
      // Taken unless on_loop has given it up meanwhile.
      Change pending = Change::pending;
      if (change_state_.compare_exchange_strong(pending, Change::running)) {
        change_();
        change_state_ = Change::none;
      }
    }
  });
}

void RunningResident::on_loop(const std::function<void()>& change) {
  change_ = change;
  change_state_ = Change::pending;
  const auto ended = [this] { return change_state_ == Change::none; };
  if (wait_until(ended))
    return;
  Change pending = Change::pending;
  if (change_state_.compare_exchange_strong(pending, Change::none)) {
    const std::string problem = "the resident machine's loop took no turn within " +
                                std::to_string(hang_limit.count()) + " seconds";
    // Said here too: a loop that is stuck ends the process when the test lets the machine go.
    std::fprintf(stderr, "%s\n", problem.c_str());
    throw std::runtime_error(problem);
  }
  // Begun: the change uses the caller's things, so the caller may not go on before it ends.
  if (wait_until(ended))
    return;
  std::fprintf(stderr, "a change on the resident machine's loop did not end within %lld seconds\n",
               static_cast<long long>(2 * hang_limit.count()));
  std::abort();
}

RunningResident::~RunningResident() {
  stop_ = 1;
  loop_->join();
  server_->remove_socket();
}

}  // namespace huetrace::testing
