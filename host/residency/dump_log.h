// What became of the resident copy's dumps: the last one's outcome, for whoever asks the resident
// copy how it is (`ht --status`), and a line in a log file for each that failed, since a copy in
// the background has nobody to tell. Other troubles of the resident copy go into the same file.
//
// A line: "2026-12-24 17:50:02 LPT1: /dev/usb/lp0 took nothing for 30 seconds; ...", in local
// time; a note has no port ("2026-12-24 17:50:02 the screen source ...").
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

  // As the log gives it, "printed" for a dump that was: "2026-12-24 17:50:02 LPT1: printed".
  std::string text() const;
};

class DumpLog {
 public:
  // `file` empty: no log file, the last outcome only.
  explicit DumpLog(std::filesystem::path file = {}) : file_(std::move(file)) {}

  // $XDG_STATE_HOME/huetrace/ht.log, or ~/.local/state/huetrace/ht.log; empty with neither
  // (an unset or relative variable counts as none).
  static std::filesystem::path default_file();

  // Keeps the outcome as the last, and appends its line for a failure. The log's folder is made
  // (mode 0700) when it is missing. A log that cannot be written loses the line, never the dump.
  void record(unsigned port, const std::optional<std::string>& failure);
  // Appends a line that is about no one dump.
  void note(const std::string& text);

  const std::optional<DumpOutcome>& last() const { return last_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void append(std::chrono::system_clock::time_point when, const std::string& text);

  std::filesystem::path file_;
  std::optional<DumpOutcome> last_;
};

}  // namespace huetrace::host
