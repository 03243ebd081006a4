// SPDX-License-Identifier: MIT
#include "pc/ht/installer/install_screen.h"

#include <algorithm>
#include <array>

#include "platform/services.h"

namespace huetrace {
namespace {

using namespace screen_code;

// Message texts are characters only, and no longer than a row.
void put_characters(Pc& pc, ScreenWriter& writer, std::span<const char> text) {
  std::array<std::uint8_t, text_screen::columns> bytes = {};
  const std::size_t count = std::min(text.size(), bytes.size());
  std::copy_n(text.begin(), count, bytes.begin());
  put_text(pc, writer, std::span<const std::uint8_t>(bytes.data(), count));
}

constexpr CursorPosition dos_prompt_position{0, text_screen::last_row};

constexpr auto exit_cursor = screen_text(show_cursor, set_cursor_shape(CursorPreset::underline),
                                         move_to(dos_prompt_position.col, dos_prompt_position.row));

}  // namespace

void show_message(Pc& pc, ScreenWriter& writer, const MessageLines& lines,
                  const InstallMessage& message) {
  if (!message.straight_after_previous)
    put_text(pc, writer, move_to(message.at.col, message.at.row));
  put_text(pc, writer, set_attribute(message.attribute));
  if (message.beep != MessageBeep::none)
    put_text(pc, writer, bell);
  put_characters(pc, writer, message.text);
  if (message.beep == MessageBeep::before_and_after)
    put_text(pc, writer, screen_text(carriage_return, line_feed, line_feed, bell));
  if (lines.show != nullptr)
    lines.show(lines.context, message.text, message.straight_after_previous);
}

void exit_screen(Pc& pc, ScreenWriter& writer) {
  put_text(pc, writer, exit_cursor);
  // Straight into the video segment the writer chose, without waiting for a retrace: the screen
  // is about to be DOS's again.
  for (std::uint8_t col = 0; col < text_screen::columns; ++col) {
    const auto attribute_offset =
        static_cast<std::uint16_t>(cell_offset(CursorPosition{col, dos_prompt_position.row}) + 1);
    write_byte(pc, FarPtr{attribute_offset, writer.video_segment}, text_screen::normal_attribute);
  }
  cursor_to_bottom(pc, writer);
}

}  // namespace huetrace
