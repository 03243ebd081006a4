// SPDX-License-Identifier: MIT
// The resident HT's machine as the machine configuration describes it: a printer on each of LPT1
// to LPT3, the screen its dumps print (when it is not the display) and the real keyboards it
// watches; what goes wrong is written in the resident log and told by the status.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/residency/evdev_keyboard.h"
#include "host/residency/machine_config.h"
#include "host/residency/residency.h"
#include "host/residency/residency_printer.h"
#include "host/residency/residency_screen.h"
#include "host/residency/resident_log.h"
#include "platform/pc_layout.h"

namespace huetrace::ht {

class ResidentAttachments {
 public:
  // Reads what the installing process knows: the tmux server it runs in ($TMUX).
  ResidentAttachments(const host::MachineConfiguration& configuration, host::ResidentLog log);
  ResidentAttachments(const ResidentAttachments&) = delete;
  ResidentAttachments& operator=(const ResidentAttachments&) = delete;

  // In the resident process, before it listens.
  void attach(Pc& pc, host::ResidentMachine& machine);

 private:
  // The last dump's outcome, as the status tells it.
  struct DumpOutcome {
    std::chrono::system_clock::time_point when;
    unsigned port = 0;
    std::optional<std::string> failure;
  };

  // Keeps a dump's outcome as the last, and writes a failure into the log.
  void record_dump(unsigned port, const std::optional<std::string>& failure);
  void describe(host::link::Status& status) const;
  void attach_keyboard(Pc& pc, host::ResidentMachine& machine);
  void watch_keyboard(Pc& pc, host::ResidentMachine& machine, int fd);

  host::MachineConfiguration configuration_;
  host::ResidentLog log_;
  // What the screen and the keyboards have to say goes into the log.
  const host::EvdevKeyboard::Note write_to_log_ = [this](const std::string& line) {
    log_.write(line);
  };
  std::array<host::ResidentPrinter, printer_port_count> printers_;
  std::optional<DumpOutcome> last_dump_;
  std::optional<host::SnapshotScreen> screen_;
  std::string screen_name_;
  std::unique_ptr<host::EvdevKeyboard> keyboard_;
  std::optional<host::KeyboardArrivals> arrivals_;
  // When a dump last offered a byte to a port beyond LPT3, in machine time.
  std::optional<std::chrono::nanoseconds> missing_port_offered_at_;
};

}  // namespace huetrace::ht
