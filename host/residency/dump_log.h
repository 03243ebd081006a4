// What became of the resident copy's dumps: the last one's outcome, for whoever asks the resident
// copy how it is, and a line in a log file for each that failed, since a copy in the background
// has nobody to tell.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace huetrace::host {

struct DumpOutcome {
  std::chrono::system_clock::time_point when;
  unsigned port = 0;                   // 0 is LPT1
  std::optional<std::string> failure;  // nothing: printed
};

class DumpLog {
 public:
  // `file` empty: no log file, the last outcome only.
  explicit DumpLog(std::filesystem::path file = {}) : file_(std::move(file)) {}

  // $XDG_STATE_HOME/huetrace/ht.log, or ~/.local/state/huetrace/ht.log; empty with neither.
  static std::filesystem::path default_file();

  // Keeps the outcome as the last, and appends a line for a failure ("2026-12-24 17:50:02 LPT1:
  // reason"), making the log's folder (mode 0700) when it is missing. A log that cannot be
  // written loses the line, never the dump.
  void record(unsigned port, const std::optional<std::string>& failure);

  const std::optional<DumpOutcome>& last() const { return last_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::optional<DumpOutcome> last_;
};

}  // namespace huetrace::host
