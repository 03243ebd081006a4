// SPDX-License-Identifier: MIT
// ANSI art and terminal output: text with escape sequences that move a cursor over a grid of
// cells and set the attribute it writes in, read as DOS's ANSI driver and a terminal would show it.
//
// The sequences are read as ECMA-48 (Control Functions for Coded Character Sets, 5th edition,
// 1991) shapes them: CSI with parameter, intermediate and final bytes, and the command strings
// (OSC, DCS, ...) ended by ST, all skipped whole when they mean nothing here. What they do is what
// the DOS console's ANSI driver does with them, which art is drawn for: the cursor movements,
// erases and SGR colours that driver knows, a row filled to its end waiting for the next
// character before it wraps, ESC[s and ESC[u, other control bytes shown as their glyphs, and the
// end-of-file mark ending the art.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/snapshot/snapshot.h"

namespace huetrace::host {

struct AnsiLayout {
  std::uint16_t wrap_columns = 80;   // where a row ends and writing goes on in the next
  std::uint16_t shown_columns = 80;  // the columns kept; those beyond are cropped
  bool ice_colours = false;          // bright backgrounds shown, in place of blinking
  bool utf8 = false;                 // characters in UTF-8, else a code page 437 byte each
};

// Rows of `shown_columns` cells, character and attribute byte each, as far down as the art wrote
// (or erased).
struct AnsiArt {
  std::uint16_t columns = 80;
  std::vector<std::uint8_t> cells;

  std::size_t rows() const { return cells.size() / (2u * columns); }
};

// The art's bytes up to the first end-of-file mark, SAUCE already removed. An error names the
// offset in `bytes` where reading could not go on.
Expected<AnsiArt, SnapshotError> read_ansi_art(std::span<const std::uint8_t> bytes,
                                               const AnsiLayout& layout);

}  // namespace huetrace::host
