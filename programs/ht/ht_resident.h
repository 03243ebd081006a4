// The resident HT's machine as the machine configuration describes it: a printer on each of LPT1
// to LPT3 and, when the configuration names one, the snapshot that its dumps print.
#pragma once

#include <array>
#include <optional>

#include "host/residency/machine_config.h"
#include "host/residency/residency.h"
#include "host/residency/residency_printer.h"
#include "host/residency/residency_screen.h"
#include "platform/pc_layout.h"

namespace huetrace::ht {

class ResidentAttachments {
 public:
  explicit ResidentAttachments(const host::MachineConfiguration& configuration);
  ResidentAttachments(const ResidentAttachments&) = delete;
  ResidentAttachments& operator=(const ResidentAttachments&) = delete;

  // In the resident process, before it listens.
  void attach(Pc& pc, host::ResidentMachine& machine);

 private:
  void describe(host::link::Status& status) const;

  host::MachineConfiguration configuration_;
  std::array<host::ResidentPrinter, printer_port_count> printers_;
  std::optional<host::SnapshotScreen> screen_;
};

}  // namespace huetrace::ht
