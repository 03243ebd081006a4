// SPDX-License-Identifier: MIT
// The resident machine's screen when the machine configuration names a source other than the
// display: a small resident program of the host's on int 10h reads the source and puts its screen
// into the display each time a dump asks for the video mode, its first question, so that the
// source is read afresh at every dump.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "host/residency/screen_reader.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

class SnapshotScreen {
 public:
  // Told at each showing: nothing when the screen is shown, else why it could not be.
  using Shown = std::function<void(const std::optional<std::string>& unreadable)>;
  // Told once of each thing the user should know of the screens shown (a console that was
  // cropped).
  using Note = std::function<void(const std::string& line)>;

  explicit SnapshotScreen(ScreenReader reader) : reader_(std::move(reader)) {}
  void on_shown(Shown shown) { shown_ = std::move(shown); }
  void on_note(Note note) { note_ = std::move(note); }
  SnapshotScreen(const SnapshotScreen&) = delete;
  SnapshotScreen& operator=(const SnapshotScreen&) = delete;

  // Loads the driver into `pc`'s int 10h chain; the screen must outlive the machine.
  void attach(Pc& pc);
  // Puts the source's screen into the display. A source that cannot be read leaves the display
  // as it was, and `on_shown` hears why.
  void show(Pc& pc);

 private:
  ScreenReader reader_;
  Shown shown_;
  Note note_;
  std::set<std::string> noted_;
};

}  // namespace huetrace::host
