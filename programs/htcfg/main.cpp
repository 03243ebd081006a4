// SPDX-License-Identifier: MIT
// htcfg: HTCFG, the full-screen editor of HT's settings, on a virtual PC whose screen and
// keyboard are this terminal and whose drive C: is the current directory.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <variant>

#include "host/files/replaced_file.h"
#include "host/link/link_client.h"
#include "host/link/link_folder.h"
#include "host/terminal/terminal.h"
#include "pc/htcfg/htcfg_main.h"
#include "pc/htcfg/htcfg_state.h"
#include "platform/services.h"
#include "platform/virtual/machine.h"
#include "programs/htcfg/htcfg_options.h"

namespace {

// Exit statuses of our own, apart from HTCFG's 0 and 1 (an older HT resident).
constexpr int cannot_run = 2;

huetrace::MachineConfig machine_config() {
  huetrace::MachineConfig config;
  config.clock = huetrace::ClockKind::real_time;
  config.idle_tick_limit = std::nullopt;  // a person types at this machine
  config.dos_folder = std::filesystem::current_path();
  return config;
}

// The terminal shows the screen at every wait for a key; a program that waits for the clock
// (HTCFG's title page) is shown by this small resident helper on the user timer tick, int 1Ch,
// as a screen mirror on a PC would be.
struct TickPresenter {
  huetrace::Vector previous;
  huetrace::host::Terminal* terminal = nullptr;
};

bool present_on_tick(huetrace::Pc& pc, huetrace::Registers&) {
  huetrace::own_record<TickPresenter>(pc).terminal->present(pc);
  return true;
}

void present_on_every_tick(huetrace::Pc& pc, huetrace::host::Terminal& terminal) {
  constexpr std::uint8_t user_tick = 0x1C;
  auto& presenter = pc.start_program<TickPresenter>("");
  presenter.terminal = &terminal;
  presenter.previous = huetrace::get_vector(pc, user_tick);
  huetrace::set_vector(pc, user_tick,
                       huetrace::handler_vector(pc, present_on_tick, presenter.previous));
}

int run_htcfg(huetrace::host::Terminal& terminal, huetrace::host::LinkClient& link) {
  huetrace::Pc pc(machine_config());
  terminal.attach(pc);
  present_on_every_tick(pc, terminal);
  // int 16h reaches a resident HT in another process through the link; with none listening it is
  // the BIOS alone, and HTCFG finds no HT resident.
  huetrace::host::attach_resident_link(pc, link);
  auto& htcfg = pc.start_program<huetrace::HtcfgState>("");
  huetrace::htcfg_main(pc, htcfg);
  terminal.finish(pc);
  return pc.program_end() ? pc.program_end()->exit_code : cannot_run;
}

}  // namespace

int main(int argc, char** argv) {
  huetrace::htcfg::Options options;
  if (const auto answered = huetrace::options::read_command_line(huetrace::htcfg::command_line,
                                                                 argc, argv, options, cannot_run)) {
    return *answered;
  }
  huetrace::files::report_size_limit_as_write_error();
  const auto paths = huetrace::host::user_link_paths();
  if (!paths) {
    std::cerr << "htcfg: " << paths.error() << "\n";
    return cannot_run;
  }
  huetrace::host::LinkClient link((*paths).socket);
  auto opened = huetrace::host::Terminal::open("htcfg", huetrace::host::ScreenAtEnd::keep);
  if (!opened) {
    std::cerr << opened.error() << "\n";
    return cannot_run;
  }
  try {
    auto terminal = std::move(*opened);
    return run_htcfg(*terminal, link);
  } catch (const std::exception& error) {
    std::cerr << "htcfg: " << error.what() << "\n";
    return cannot_run;
  }
}
