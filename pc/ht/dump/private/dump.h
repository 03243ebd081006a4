// SPDX-License-Identifier: MIT
// One dump in progress: the machine, the resident settings (read in place, since a put_settings
// may replace them between two printer bytes) and the engine's record.
#pragma once

#include "pc/common/settings/settings_block.h"
#include "pc/ht/dump/dump_engine.h"
#include "platform/pc.h"

namespace huetrace {

struct Dump {
  Pc& pc;
  SettingsBlock& settings;
  DumpEngine& engine;

  DumpContext& context() { return engine.context; }
};

}  // namespace huetrace
