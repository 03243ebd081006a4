#include "tests/host/residency/residency_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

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
  if (auto* error = std::get_if<std::string>(&listening))
    throw std::runtime_error(*error);
  server_ = std::make_unique<host::LinkServer>(std::move(std::get<host::LinkServer>(listening)));
  machine_ = std::make_unique<host::ResidentMachine>(pc_, *server_);
  if (lpt1 != nullptr)
    machine_->attach_printer(0, *lpt1);
  loop_ = std::thread([this] {
    while (stop_ == 0) {
      machine_->run_once(std::chrono::milliseconds(5));
      if (change_pending_) {
        const std::lock_guard lock(change_mutex_);
        change_();
        change_pending_ = false;
      }
    }
  });
}

void RunningResident::on_loop(const std::function<void()>& change) {
  {
    const std::lock_guard lock(change_mutex_);
    change_ = change;
    change_pending_ = true;
  }
  while (change_pending_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

RunningResident::~RunningResident() {
  stop_ = 1;
  loop_.join();
  server_->remove_socket();
}

}  // namespace huetrace::testing
