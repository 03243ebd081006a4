// SPDX-License-Identifier: MIT
// The colour mapping editor (F2): the three screen-colour-to-ink maps of the working block in the
// Screen to Ink mapping box, one entry under a cursor, changed a step at a time with "+" and "-".
#pragma once

#include <cstdint>

#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

// A column painted with no entry under the cursor.
inline constexpr std::uint16_t no_ink_cursor = 0xFFFF;

namespace ink_column {
inline constexpr std::uint16_t text = 0;
inline constexpr std::uint16_t cga = 1;
inline constexpr std::uint16_t ega = 2;
}  // namespace ink_column

// Each paints one column with the cursor on `cursor_row`, or on none; the Text column brings the
// Screen column's digits and colour blocks with it.
void draw_text_column(Pc& pc, HtcfgState& htcfg, std::uint16_t cursor_row);
void draw_cga_column(Pc& pc, HtcfgState& htcfg, std::uint16_t cursor_row);
void draw_ega_column(Pc& pc, HtcfgState& htcfg, std::uint16_t cursor_row);

// One step of entry `row` of `column` (an ink_column), up or down, without wrapping.
void adjust_ink(HtcfgState& htcfg, std::uint16_t column, std::uint16_t row, bool raise);

// Runs until Esc.
void colour_editor(Pc& pc, HtcfgState& htcfg);

}  // namespace huetrace
