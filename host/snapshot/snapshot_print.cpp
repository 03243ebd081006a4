// SPDX-License-Identifier: MIT
#include "host/snapshot/snapshot_print.h"

#include "host/snapshot/snapshot_display.h"
#include "host/snapshot/snapshot_modes.h"
#include "pc/ht/dump/dump_screen.h"

namespace huetrace::host {
namespace {

// The program that prints: the settings the dump reads in place and the engine's record.
struct PrintingProgram {
  SettingsBlock settings;
  DumpEngine engine;
};

}  // namespace

PrintedSnapshot print_snapshot(const ScreenSnapshot& snapshot, const SettingsBlock& settings,
                               PrinterSink& printer, ClockKind clock, SeriesPlace place) {
  MachineConfig config;
  const SnapshotMode* mode = find_snapshot_mode(snapshot.mode);
  config.monochrome = mode != nullptr && mode->kind == ModeKind::mono_text;
  config.clock = clock;
  Pc pc(config);
  show_snapshot(pc, snapshot);
  // A port number beyond LPT3 has no printer: the dump gives up on it, as on a PC.
  if (settings.lpt_port < vpc::PrinterPorts::count)
    pc.attach_printer(settings.lpt_port, &printer);
  auto& program = pc.start_program<PrintingProgram>("");
  program.settings = settings;
  program.engine.series.place = place;
  dump_screen(pc, program.settings, program.engine);
  return PrintedSnapshot{program.settings, program.engine.context.printer_gave_up};
}

}  // namespace huetrace::host
