// SPDX-License-Identifier: MIT
// The screen conventions all of HTCFG's screens share: the attributes of their elements, boxes, the
// message line and the function-key labels; and the title page and main screen built from them.
#pragma once

#include <cstdint>
#include <span>

#include "pc/htcfg/htcfg_state.h"
#include "platform/pc.h"

namespace huetrace {

namespace attribute {
inline constexpr std::uint8_t normal = 0x07;       // light grey on black; box titles
inline constexpr std::uint8_t frame = 0x1F;        // main frame, opening boxes, help window
inline constexpr std::uint8_t title = 0x1E;        // program title and version lines
inline constexpr std::uint8_t inner_box = 0x0F;    // Options, ink mapping, keys and messages boxes
inline constexpr std::uint8_t ink_heading = 0x09;  // heading of the ink columns
inline constexpr std::uint8_t item = 0x03;         // options, key labels, inks, file labels
inline constexpr std::uint8_t highlighted = 0x7F;  // the current item, or the key whose action runs
inline constexpr std::uint8_t message = 0x0C;      // message line text
inline constexpr std::uint8_t typed_name = 0x06;   // text typed into a file-name field
inline constexpr std::uint8_t hint = 0x13;         // hint line and help text
}  // namespace attribute

// Interprets a screen string with HTCFG's writer.
void put(Pc& pc, HtcfgState& htcfg, std::span<const std::uint8_t> text);

// A double-line box of inner_width + 2 columns and `height` rows in the current attribute, with a
// blank interior, cut at column 79. A separator s (2 or more) puts a tee row at row + s. A title,
// when there is one, goes over the top border in attribute 0x07; an empty one writes nothing but
// still leaves that attribute.
void draw_box(Pc& pc, HtcfgState& htcfg, std::uint8_t column, std::uint8_t row,
              std::uint8_t inner_width, std::uint8_t height, std::uint8_t separator_a,
              std::uint8_t separator_b, const char* title = nullptr);

// The message line: 24 columns from column 49 of row 21.
void show_message(Pc& pc, HtcfgState& htcfg, const char* text);
void clear_message(Pc& pc, HtcfgState& htcfg);

enum class FunctionKey : std::uint8_t { f1, f2, f5, f6, f9, f10 };
void paint_key_label(Pc& pc, HtcfgState& htcfg, FunctionKey label, bool highlighted);

// The three ink columns, the nine option lines and the six key labels, none highlighted.
void repaint_panels(Pc& pc, HtcfgState& htcfg);

void draw_title_page(Pc& pc, HtcfgState& htcfg);
// Everything of the main screen but the resident check that ends it.
void draw_main_screen(Pc& pc, HtcfgState& htcfg);
// All rows blank, the cursor shown at column 0 of the bottom row, where DOS carries on.
void clear_screen_for_exit(Pc& pc, HtcfgState& htcfg);

}  // namespace huetrace
