// SPDX-License-Identifier: MIT
// The single entry of the dump engine: prints the current screen on the printer that the
// settings name. Called by the pop-up context, one dump at a time.
#pragma once

#include "pc/common/settings/settings_block.h"
#include "pc/ht/dump/dump_engine.h"
#include "platform/pc.h"

namespace huetrace {

// `settings` is the resident block, read in place at every use; the dump stores two corrections
// into it (magnify 6 lowered to 4 on a narrow printer, landscape when the magnification does not
// fit in portrait). After the dump, engine.context.printer_gave_up tells whether the printer
// refused a byte for too long.
void dump_screen(Pc& pc, SettingsBlock& settings, DumpEngine& engine);

// Settles the magnification and the orientation for a screen `screen_width` wide and writes them
// back into `settings` (magnify 6 lowered to 4 on a narrow printer; landscape set when the
// magnification does not fit in portrait); returns the magnification in effect.
std::uint8_t settle_magnification_and_orientation(SettingsBlock& settings,
                                                  std::uint16_t screen_width);

// The text columns a line of the carriage holds: at 10 characters an inch, and in condensed type
// (17.14 an inch), which a wider text screen of the host programs prints in; what lies beyond
// that is left out. 8 inches, or 13.6 on the wide printer.
struct CarriageColumns {
  std::uint16_t at_ten_per_inch;
  std::uint16_t condensed;
};
constexpr CarriageColumns carriage_columns(bool wide_printer) {
  return wide_printer ? CarriageColumns{136, 233} : CarriageColumns{80, 137};
}

}  // namespace huetrace
