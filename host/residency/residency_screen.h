// The resident machine's screen when the machine configuration names a snapshot: a small resident
// program of the host's on int 10h puts the snapshot into the display each time a dump asks for
// the video mode, its first question, so that the file is read again at every dump.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/virtual/machine.h"

namespace huetrace::host {

class SnapshotScreen {
 public:
  // Told at each showing: nothing when the snapshot is shown, else why it could not be.
  using Shown = std::function<void(const std::optional<std::string>& unreadable)>;

  explicit SnapshotScreen(std::filesystem::path snapshot) : snapshot_(std::move(snapshot)) {}
  void on_shown(Shown shown) { shown_ = std::move(shown); }
  SnapshotScreen(const SnapshotScreen&) = delete;
  SnapshotScreen& operator=(const SnapshotScreen&) = delete;

  // Loads the driver into `pc`'s int 10h chain; the screen must outlive the machine.
  void attach(Pc& pc);
  // Puts the snapshot into the display. A file that cannot be read or loaded leaves the display
  // as it was, and `on_shown` hears why.
  void show(Pc& pc) const;

 private:
  std::filesystem::path snapshot_;
  Shown shown_;
};

}  // namespace huetrace::host
