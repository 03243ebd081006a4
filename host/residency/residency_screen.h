// The resident machine's screen when the machine configuration names a snapshot: a small resident
// program of the host's on int 10h puts the snapshot into the display each time a dump asks for
// the video mode, its first question, so that the file is read again at every dump.
#pragma once

#include <filesystem>

#include "platform/virtual/machine.h"

namespace huetrace::host {

class SnapshotScreen {
 public:
  explicit SnapshotScreen(std::filesystem::path snapshot) : snapshot_(std::move(snapshot)) {}
  SnapshotScreen(const SnapshotScreen&) = delete;
  SnapshotScreen& operator=(const SnapshotScreen&) = delete;

  // Loads the driver into `pc`'s int 10h chain; the screen must outlive the machine.
  void attach(Pc& pc);
  // Puts the snapshot into the display. A file that cannot be read or loaded leaves the display
  // as it was: a resident HT reports nothing.
  void show(Pc& pc) const;

 private:
  std::filesystem::path snapshot_;
};

}  // namespace huetrace::host
