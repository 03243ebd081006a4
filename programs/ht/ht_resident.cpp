// SPDX-License-Identifier: MIT
#include "programs/ht/ht_resident.h"

#include <chrono>
#include <cstdlib>
#include <utility>

#include "host/residency/settings_check.h"

namespace huetrace::ht {
namespace {

template <std::size_t... port>
std::array<host::ResidentPrinter, sizeof...(port)> printers_for(
    const host::MachineConfiguration& configuration, std::index_sequence<port...>) {
  return {host::ResidentPrinter(configuration.lpt[port])...};
}

}  // namespace

ResidentAttachments::ResidentAttachments(const host::MachineConfiguration& configuration,
                                         host::ResidentLog log)
    : configuration_(configuration),
      log_(std::move(log)),
      printers_(printers_for(configuration, std::make_index_sequence<printer_port_count>())) {
  host::ScreenReader reader(configuration.screen, configuration.system_root,
                            host::tmux_socket_of(std::getenv("TMUX")));
  screen_name_ = reader.describe();
  if (!reader.reads_the_display())
    screen_.emplace(std::move(reader));
}

void ResidentAttachments::attach(Pc& pc, host::ResidentMachine& machine) {
  for (unsigned port = 0; port < printers_.size(); ++port) {
    host::ResidentPrinter& printer = printers_[port];
    machine.attach_printer(port, printer, [&printer] { printer.finish_job(); });
    printer.report_to(
        [this, port](const std::optional<std::string>& failure) { record_dump(port, failure); });
    printer.note_to([this, port](const std::string& note) {
      log_.write("LPT" + std::to_string(port + 1) + ": " + note);
    });
  }
  // Printers deliver step by step, so that the link is answered while one is slow.
  machine.on_each_turn([this] {
    for (host::ResidentPrinter& printer : printers_)
      printer.deliver();
  });
  // A dump to a missing port offers byte after byte, each after the BIOS's time-out: one that
  // comes after a quiet second is the next dump's.
  pc.on_missing_printer([this, &pc](unsigned port) {
    constexpr std::chrono::seconds quiet{1};
    const std::chrono::nanoseconds now = pc.now();
    const bool same_dump = missing_port_offered_at_ && now - *missing_port_offered_at_ < quiet;
    missing_port_offered_at_ = now;
    if (same_dump)
      return;
    log_.write("LPT" + std::to_string(port + 1) + ": a dump went to this printer port, which " +
               "does not exist (the settings' printer port is " + std::to_string(port) +
               "; LPT1 to LPT3 are 0 to 2): nothing is printed");
  });
  machine.on_settings_put([this](const SettingsBlock& block) {
    const auto unusual = host::values_htcfg_cannot_make(block);
    if (unusual.empty())
      return;
    std::string line =
        "settings put into HT with values HTCFG could not have made, taken as "
        "they are:";
    for (const std::string& value : unusual)
      line += (&value == &unusual.front() ? " " : "; ") + value;
    log_.write(line);
  });
  machine.on_stop([this] {
    for (host::ResidentPrinter& printer : printers_)
      printer.abandon();
  });
  if (screen_) {
    // A dump whose screen could not be read prints nothing, rather than whatever the display
    // holds; its printer reports why.
    screen_->on_shown([this](const std::optional<std::string>& unreadable) {
      for (host::ResidentPrinter& printer : printers_) {
        if (unreadable)
          printer.drop_next_job("screen " + screen_name_ + ": nothing printed: " + *unreadable);
        else
          printer.keep_next_job();
      }
    });
    screen_->on_note(write_to_log_);
    screen_->attach(pc);
  }
  attach_keyboard(pc, machine);
  machine.on_status([this](host::link::Status& status) { describe(status); });
}

void ResidentAttachments::record_dump(unsigned port, const std::optional<std::string>& failure) {
  last_dump_ = DumpOutcome{std::chrono::system_clock::now(), port, failure};
  if (failure)
    log_.write("LPT" + std::to_string(port + 1) + ": " + *failure);
}

void ResidentAttachments::attach_keyboard(Pc& pc, host::ResidentMachine& machine) {
  const host::KeyboardSource& source = configuration_.keyboard;
  if (source.kind == host::KeyboardSource::Kind::none)
    return;
  const auto devices = source.device ? std::vector{*source.device}
                                     : host::keyboard_devices(configuration_.system_root);
  keyboard_ = std::make_unique<host::EvdevKeyboard>(host::keyboard_source_name(source), devices,
                                                    write_to_log_);
  for (const int fd : keyboard_->descriptors())
    watch_keyboard(pc, machine, fd);
  if (source.device)
    return;
  // Every keyboard: also those plugged in (or in again) while the copy runs.
  arrivals_.emplace(configuration_.system_root);
  if (arrivals_->fd() < 0)
    return;
  machine.watch_input(arrivals_->fd(), [this, &pc, &machine] {
    arrivals_->drain();
    const auto present = host::keyboard_devices(configuration_.system_root);
    for (const int fd : keyboard_->open_new(present, write_to_log_)) {
      watch_keyboard(pc, machine, fd);
    }
    return true;
  });
}

void ResidentAttachments::watch_keyboard(Pc& pc, host::ResidentMachine& machine, int fd) {
  const bool watched = machine.watch_input(fd, [this, &pc, fd] {
    return keyboard_->read_ready(
        fd, [&pc](std::span<const std::uint8_t> codes) { pc.queue_scan_codes(codes); },
        write_to_log_);
  });
  if (!watched)
    log_.write("keyboard: more keyboards than the resident copy watches; one is left out");
}

void ResidentAttachments::describe(host::link::Status& status) const {
  status.screen = screen_name_;
  status.keyboard = keyboard_ ? keyboard_->describe() : "none (htkeys only)";
  for (unsigned port = 0; port < printer_port_count; ++port)
    status.printers[port] = configuration_.lpt[port];
  for (unsigned port = 0; port < printer_port_count; ++port) {
    if (const auto since = printers_[port].dump_since()) {
      status.dump_under_way = true;
      status.dump_under_way_port = static_cast<std::uint8_t>(port);
      status.dump_under_way_since =
          std::chrono::duration_cast<std::chrono::seconds>(since->time_since_epoch()).count();
      break;
    }
  }
  if (!last_dump_)
    return;
  status.last_dump =
      last_dump_->failure ? host::link::DumpResult::failed : host::link::DumpResult::printed;
  status.last_dump_port = static_cast<std::uint8_t>(last_dump_->port);
  status.last_dump_time =
      std::chrono::duration_cast<std::chrono::seconds>(last_dump_->when.time_since_epoch()).count();
  status.last_dump_failure = last_dump_->failure.value_or("");
}

}  // namespace huetrace::ht
