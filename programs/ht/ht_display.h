// SPDX-License-Identifier: MIT
// Where the installer's screen goes. On a terminal that can show 80x25 it is drawn there at every
// tick and at the end, and stays when `ht` ends, the shell carrying on below it as DOS does.
// Anywhere else (a login script, a pipe) the installer runs the same, and its messages are written
// to standard output as plain lines of text.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/terminal/terminal.h"
#include "pc/ht/installer/install_screen.h"
#include "platform/virtual/machine.h"

namespace huetrace::ht {

class InstallDisplay {
 public:
  // Attached to `pc` before the installer runs.
  explicit InstallDisplay(Pc& pc);
  InstallDisplay(const InstallDisplay&) = delete;
  InstallDisplay& operator=(const InstallDisplay&) = delete;

  // For install_ht: where the messages go as lines, when they are not drawn.
  MessageLines lines();
  // Once the installer has ended: its last screen stays on the terminal, or the last line ends.
  // Unless `keys_reach_ht` (a keyboard the resident copy reads itself), the activation line the
  // terminal keeps says that htkeys presses the key, since a terminal sends no key releases (the
  // display itself keeps HT's line); written as lines to a terminal, that line follows HT's.
  void finish(Pc& pc, bool keys_reach_ht);
  // The resident machine goes on without the terminal, which is the shell's again.
  static void detach(Pc& pc);

 private:
  static void show_line(void* display, std::span<const char> text, bool same_line);
  // The line just ended: what a terminal shows in place of it, when it is HT's activation line.
  void note_activation_line();

  std::unique_ptr<host::Terminal> terminal_;
  std::uint16_t presented_tick_ = 0;
  bool line_open_ = false;
  std::string line_;                      // the line being written
  std::string terminal_activation_line_;  // for the last activation line written
};

}  // namespace huetrace::ht
