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
    : printers_(printers_for(configuration, std::make_index_sequence<printer_port_count>())) {
  if (configuration.screen_snapshot)
    screen_.emplace(*configuration.screen_snapshot);
}

void ResidentAttachments::attach(Pc& pc, host::ResidentMachine& machine) {
  for (unsigned port = 0; port < printers_.size(); ++port) {
    host::ResidentPrinter& printer = printers_[port];
    machine.attach_printer(port, printer, [&printer] { printer.finish_job(); });
    printer.report_to([&machine, port](const std::optional<std::string>& failure) {
      machine.dump_log().record(port, failure);
    });
  }
  machine.on_each_turn([this] {
    for (host::ResidentPrinter& printer : printers_)
      printer.deliver();
  });
  if (screen_) {
    // A dump whose screen cannot be had prints nothing, rather than whatever the display holds.
    screen_->on_shown([this](const std::optional<std::string>& unreadable) {
      for (host::ResidentPrinter& printer : printers_) {
        if (unreadable)
          printer.drop_next_job(*unreadable);
        else
          printer.keep_next_job();
      }
    });
    screen_->attach(pc);
  }
}

}  // namespace huetrace::ht
