// SPDX-License-Identifier: MIT
// Reads the screen that a source names, now: a snapshot file, a Linux console through its vcsa
// device, a tmux pane through `tmux capture-pane` and the ANSI reader. A source that cannot be
// read gives the reason, never another screen.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/expected/expected.h"
#include "host/residency/screen_source.h"
#include "host/snapshot/snapshot.h"

namespace huetrace::host {

// Nothing: the display as it is (the `display` source).
using ScreenReading = Expected<std::optional<ScreenSnapshot>>;

class ScreenReader {
 public:
  // The longest a tmux capture may take, and the most it may write.
  static constexpr std::chrono::milliseconds tmux_time_limit{2000};
  static constexpr std::size_t tmux_max_bytes = 4 * 1024 * 1024;

  // `system_root` stands for / in the console's paths; `tmux_socket` is the server a tmux source
  // without a socket of its own means (none: tmux's default).
  ScreenReader(ScreenSource source, std::filesystem::path system_root,
               std::optional<std::filesystem::path> tmux_socket = std::nullopt);

  // Its notes (a screen cropped, art taller than the screen) as the resident copy gives them.
  ScreenReading read() const;
  // The source, as the status shows it.
  std::string describe() const;
  bool reads_the_display() const { return std::holds_alternative<DisplaySource>(source_); }

 private:
  ScreenReading read_source() const;
  ScreenReading read_console() const;
  ScreenReading read_vcsa(const std::filesystem::path& device) const;
  ScreenReading read_tmux(const TmuxSource& pane) const;

  ScreenSource source_;
  std::filesystem::path system_root_;
  std::optional<std::filesystem::path> tmux_socket_;
};

// The socket of the tmux server named by a $TMUX value ("SOCKET,PID,SESSION"); none when empty.
std::optional<std::filesystem::path> tmux_socket_of(const char* tmux_variable);

}  // namespace huetrace::host
