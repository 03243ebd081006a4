#include "programs/ht/ht_resident.h"

namespace huetrace::ht {

ResidentAttachments::ResidentAttachments(const host::MachineConfiguration& configuration)
    : printers_{host::ResidentPrinter(configuration.lpt[0]),
                host::ResidentPrinter(configuration.lpt[1]),
                host::ResidentPrinter(configuration.lpt[2])} {
  if (configuration.screen_snapshot)
    screen_.emplace(*configuration.screen_snapshot);
}

void ResidentAttachments::attach(Pc& pc, host::ResidentMachine& machine) {
  for (unsigned port = 0; port < printers_.size(); ++port) {
    host::ResidentPrinter& printer = printers_[port];
    machine.attach_printer(port, printer, [&printer] { printer.finish_job(); });
  }
  if (screen_)
    screen_->attach(pc);
}

}  // namespace huetrace::ht
