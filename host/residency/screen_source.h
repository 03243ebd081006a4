// SPDX-License-Identifier: MIT
// Where the resident machine's dumps take their screen from, as the machine configuration names
// it; read afresh at every dump.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "host/expected/expected.h"

namespace huetrace::host {

// The virtual PC's own display, as the installer left it.
struct DisplaySource {
  friend bool operator==(const DisplaySource&, const DisplaySource&) = default;
};
// A snapshot file, in the format its extension names.
struct SnapshotSource {
  std::filesystem::path file;
  friend bool operator==(const SnapshotSource&, const SnapshotSource&) = default;
};
// The Linux console in the foreground: the number in /sys/class/tty/tty0/active, read through
// its /dev/vcsaN.
struct ConsoleSource {
  friend bool operator==(const ConsoleSource&, const ConsoleSource&) = default;
};
// One Linux console, through its /dev/vcsaN.
struct VcsaSource {
  std::filesystem::path device;
  friend bool operator==(const VcsaSource&, const VcsaSource&) = default;
};
// A tmux pane as `tmux capture-pane -e -p` gives it. No socket: the server of $TMUX where ht was
// installed, else tmux's default one. No target: the pane tmux takes as the current one.
struct TmuxSource {
  std::optional<std::filesystem::path> socket;
  std::string target;
  friend bool operator==(const TmuxSource&, const TmuxSource&) = default;
};

using ScreenSource =
    std::variant<DisplaySource, SnapshotSource, ConsoleSource, VcsaSource, TmuxSource>;

// The value of the `screen` key: display, snapshot:PATH, console, vcsa:PATH, tmux, tmux:TARGET,
// tmux:SOCKET:TARGET (SOCKET an absolute path). Relative paths are taken from `folder`.
Expected<ScreenSource> parse_screen_source(std::string_view value,
                                           const std::filesystem::path& folder);
// The source as the machine configuration writes it.
std::string screen_source_name(const ScreenSource& source);

}  // namespace huetrace::host
