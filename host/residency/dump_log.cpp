#include "host/residency/dump_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace huetrace::host {
namespace {

std::string local_time_text(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return stamp;
}

std::string port_text(unsigned port, const std::optional<std::string>& failure) {
  return "LPT" + std::to_string(port + 1) + ": " + failure.value_or("printed");
}

}  // namespace

std::string DumpOutcome::text() const {
  return local_time_text(when) + " " + port_text(port, failure);
}

std::filesystem::path DumpLog::default_file() {
  std::filesystem::path folder;
  if (const char* state_home = std::getenv("XDG_STATE_HOME");
      state_home != nullptr && state_home[0] == '/') {
    folder = state_home;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::filesystem::path(home) / ".local" / "state";
  } else {
    return {};
  }
  return folder / "huetrace" / "ht.log";
}

void DumpLog::record(unsigned port, const std::optional<std::string>& failure) {
  const auto now = std::chrono::system_clock::now();
  last_ = DumpOutcome{now, port, failure};
  if (failure)
    append(now, port_text(port, failure));
}

void DumpLog::note(const std::string& text) {
  append(std::chrono::system_clock::now(), text);
}

void DumpLog::append(std::chrono::system_clock::time_point when, const std::string& text) {
  if (file_.empty())
    return;
  std::error_code ignored;
  if (std::filesystem::create_directories(file_.parent_path(), ignored))
    ::chmod(file_.parent_path().c_str(), 0700);
  const std::string line = local_time_text(when) + " " + text + "\n";
  const int log =
      ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (log < 0)
    return;
  [[maybe_unused]] const auto written = ::write(log, line.data(), line.size());
  ::close(log);
}

}  // namespace huetrace::host
