// SPDX-License-Identifier: MIT
// The machine configuration: what the resident machine's printer ports, screen and DOS are on
// this host. It is not HT's settings, which stay the 42-byte record.
//
// A text file of `key = value` lines; `#` starts a comment line, blank lines are skipped:
//   lpt1 = file:LPT1.PRN        printer sinks of LPT1 to LPT3: file:PATH (appended to),
//   lpt2 = device:/dev/usb/lp0  device:PATH (written without blocking), command:CMD (the stream
//   lpt3 = command:lpr -o raw   piped into CMD); default file:LPTn.PRN
//   screen = console            the screen to dump, read again at every dump (screen_source.h):
//                               display (the default: the virtual display as the installer left
//                               it), snapshot:PATH, console, vcsa:PATH, tmux[:[SOCKET:]TARGET]
//   keyboard = evdev            the keyboards whose Ctrl, Shift and Alt the machine sees: none
//                               (the default: only htkeys), evdev (every keyboard), evdev:PATH
//   system_root = /             where /dev and /sys are looked for (a test's own folder)
//   dos_version = 3.30          the DOS the machine reports (1.25 and 2.11 reach the installer's
//                               refusal and its DOS 2 path)
//   dos_recognisable = yes      no: DOS lacks the code that locates its critical-error flag
//   monochrome = no             yes: a monochrome display adapter
// Relative paths are taken from the folder HT was installed from.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/expected/expected.h"
#include "host/residency/screen_source.h"
#include "platform/pc_layout.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

// The real keyboards the resident machine reads.
struct KeyboardSource {
  enum class Kind { none, evdev };
  Kind kind = Kind::none;
  std::optional<std::filesystem::path> device;  // evdev: none for every keyboard
  friend bool operator==(const KeyboardSource&, const KeyboardSource&) = default;
};
// As the machine configuration writes it.
std::string keyboard_source_name(const KeyboardSource& source);

struct MachineConfiguration {
  std::filesystem::path install_folder;             // drive C: of the machine
  std::array<std::string, printer_port_count> lpt;  // sink names, paths made absolute
  ScreenSource screen;
  KeyboardSource keyboard;
  std::filesystem::path system_root = "/";
  DosVersion dos_version{3, 30};
  bool dos_recognisable = true;
  bool monochrome = false;
};

// Every key at its default, for a machine installed from `install_folder`.
MachineConfiguration default_machine_configuration(const std::filesystem::path& install_folder);

// `source` names the file in error messages, which also give the line.
Expected<MachineConfiguration> parse_machine_configuration(
    std::string_view text, std::string_view source, const std::filesystem::path& install_folder);

// $HUETRACE_MACHINE, which must exist, else $XDG_CONFIG_HOME/huetrace/machine.conf (or
// ~/.config/huetrace/machine.conf), which may be missing: then every key has its default.
Expected<MachineConfiguration> read_machine_configuration(
    const std::filesystem::path& install_folder);

// The virtual PC that the configuration describes, on the real clock, drive C: the install folder.
MachineConfig virtual_pc_config(const MachineConfiguration& configuration);

}  // namespace huetrace::host
