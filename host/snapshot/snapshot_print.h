// A snapshot printed by the dump engine, unchanged, on a virtual PC whose display holds the
// snapshot and whose printer port (the one the settings' lpt_port names) has the given sink.
#pragma once

#include "host/snapshot/snapshot.h"
#include "pc/common/settings/settings_block.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

struct PrintedSnapshot {
  SettingsBlock settings;  // as the dump left them, with its corrections
  bool printer_gave_up = false;
};

// `clock`: real for a printer that takes its time (the engine's patience with a printer that
// does not take a byte is measured on the machine's clock), virtual where none does.
PrintedSnapshot print_snapshot(const ScreenSnapshot& snapshot, const SettingsBlock& settings,
                               PrinterSink& printer, ClockKind clock = ClockKind::real_time);

}  // namespace huetrace::host
