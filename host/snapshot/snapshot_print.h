// SPDX-License-Identifier: MIT
// A snapshot printed by the dump engine, unchanged, on a virtual PC whose display holds the
// snapshot and whose printer port (the one the settings' lpt_port names) has the given sink.
#pragma once

#include "host/snapshot/snapshot.h"
#include "pc/common/settings/settings_block.h"
#include "pc/ht/dump/dump_engine.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

struct PrintedSnapshot {
  SettingsBlock settings;  // as the dump left them, with its corrections
  bool printer_gave_up = false;
};

// `clock`: real for a printer that takes its time (the engine's patience with a printer that
// does not take a byte is measured on the machine's clock), virtual where none does. `place`:
// where the dump stands among several printed in turn on the same paper.
PrintedSnapshot print_snapshot(const ScreenSnapshot& snapshot, const SettingsBlock& settings,
                               PrinterSink& printer, ClockKind clock = ClockKind::real_time,
                               SeriesPlace place = SeriesPlace::alone);

}  // namespace huetrace::host
