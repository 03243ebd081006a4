// SPDX-License-Identifier: MIT
// The parts of a dump that the driver runs in turn: the printed header, the text body and the
// steps of the graphics band loop.
#pragma once

#include <cstdint>

#include "pc/ht/dump/private/dump.h"

namespace huetrace {

// Header: printer set-up, logo box, mode line, the Text or Graphics label and, for graphics, the
// magnification line. Shows the screen's own size and the magnification before any halving.
void print_header(Dump& dump);

// Text body: every cell of the active page, in the ink of its foreground colour.
void print_text_screen(Dump& dump);

// Graphics body, one band of 24 print rows at a time.
void prepare_planes(Dump& dump);
void clear_band(Dump& dump);
void collect_pixel(Dump& dump, std::uint16_t x, std::uint16_t y);
void print_band(Dump& dump);

}  // namespace huetrace
