// SPDX-License-Identifier: MIT
// The resident copy's log: what went wrong, or what the user should know, while the copy runs in
// the background with nobody to tell. One line each, after the local time.
#pragma once

#include <filesystem>
#include <string>

namespace huetrace::host {

class ResidentLog {
 public:
  // `file` empty: the lines go nowhere.
  explicit ResidentLog(std::filesystem::path file = {}) : file_(std::move(file)) {}

  // $XDG_STATE_HOME/huetrace/ht.log, or ~/.local/state/huetrace/ht.log; empty with neither.
  static std::filesystem::path default_file();

  // Appends "2026-12-24 17:50:02 LINE", making the log's folder (mode 0700) when it is missing.
  // A log that cannot be written loses the line, never what the copy was doing.
  void write(const std::string& line) const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace huetrace::host
