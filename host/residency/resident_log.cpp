// SPDX-License-Identifier: MIT
#include "host/residency/resident_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "host/files/state_folder.h"

namespace huetrace::host {

std::filesystem::path ResidentLog::default_file() {
  const std::filesystem::path folder = files::state_folder();
  return folder.empty() ? folder : folder / "ht.log";
}

void ResidentLog::write(const std::string& line) const {
  if (file_.empty())
    return;
  std::error_code ignored;
  if (std::filesystem::create_directories(file_.parent_path(), ignored))
    ::chmod(file_.parent_path().c_str(), 0700);
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string text = std::string(stamp) + " " + line;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20)
      c = ' ';  // one line, whatever the reason held
  }
  text += '\n';
  const int log = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log < 0)
    return;
  [[maybe_unused]] const auto written = ::write(log, text.data(), text.size());
  ::close(log);
}

}  // namespace huetrace::host
