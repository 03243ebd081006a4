#include "programs/ht/ht_resident.h"

#include <utility>

namespace huetrace::ht {
namespace {

template <std::size_t... port>
std::array<host::ResidentPrinter, sizeof...(port)> printers_for(
    const host::MachineConfiguration& configuration, std::index_sequence<port...>) {
  return {host::ResidentPrinter(configuration.lpt[port])...};
}

}  // namespace

ResidentAttachments::ResidentAttachments(const host::MachineConfiguration& configuration)
    : configuration_(configuration),
      printers_(printers_for(configuration, std::make_index_sequence<printer_port_count>())) {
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
  machine.on_status([this](host::link::Status& status) { describe(status); });
}

void ResidentAttachments::describe(host::link::Status& status) const {
  status.screen = configuration_.screen_snapshot
                      ? "snapshot:" + configuration_.screen_snapshot->string()
                      : "display (the virtual PC's own screen)";
  status.keyboard = "htkeys only";
  for (unsigned port = 0; port < printer_port_count; ++port)
    status.printers[port] = configuration_.lpt[port];
}

}  // namespace huetrace::ht
