#include "programs/ht/ht_display.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/pc_layout.h"
#include "platform/services.h"
#include "resident/core/installer_messages.h"

namespace huetrace::ht {

namespace {

constexpr std::size_t screen_columns = 80;
using TextRow = std::array<std::uint8_t, 2 * screen_columns>;  // character and attribute pairs

FarPtr activation_row() {
  return {
      static_cast<std::uint16_t>(2 * screen_columns * installer_message::activation_line_at.row),
      display::colour_text_segment};
}

// The activation line as a terminal can follow it, the key's label as HT shows it; none when the
// row holds no activation line (an installer that refused).
std::optional<TextRow> terminal_activation_row(const TextRow& shown) {
  constexpr std::string_view press = "Press ", twice = " twice";
  const auto& line_end = installer_message::activation_line_end.text;
  const std::string_view end_text(line_end.data(), line_end.size());
  const std::size_t column = installer_message::activation_line_at.col;
  std::string text;
  for (std::size_t cell = column; cell < screen_columns; ++cell)
    text.push_back(static_cast<char>(shown[2 * cell]));
  const auto label_end = text.find(twice);
  if (!text.starts_with(press) || label_end == std::string::npos ||
      text.compare(label_end + twice.size(), end_text.size(), end_text) != 0) {
    return std::nullopt;
  }
  const std::size_t old_length = label_end + twice.size() + end_text.size();
  const std::string line = "In a terminal, press " +
                           text.substr(press.size(), label_end - press.size()) +
                           " twice with htkeys --hotkey";
  if (line.size() > old_length + 3)  // the box's inside goes on three cells past HT's line
    return std::nullopt;
  TextRow row = shown;
  for (std::size_t i = 0; i < std::max(old_length, line.size()); ++i)
    row[2 * (column + i)] = static_cast<std::uint8_t>(i < line.size() ? line[i] : ' ');
  return row;
}

}  // namespace

InstallDisplay::InstallDisplay(Pc& pc) {
  // A terminal that cannot show the screen (too small, of a type terminfo does not know) gets
  // the lines too: the installer needs no keys, so it can run anywhere.
  auto opened = host::Terminal::open("ht", host::ScreenAtEnd::keep);
  if (auto* terminal = std::get_if<std::unique_ptr<host::Terminal>>(&opened))
    terminal_ = std::move(*terminal);
  if (!terminal_)
    return;
  terminal_->attach(pc);
  // The installer waits for ticks, never for a key: the title shows while it waits.
  pc.on_safe_point([this](Pc& at) {
    const std::uint16_t tick = read_word(at, bios_data::tick_count_low);
    if (tick != presented_tick_) {
      presented_tick_ = tick;
      terminal_->present(at);
    }
  });
}

MessageLines InstallDisplay::lines() {
  if (terminal_)
    return {};
  return MessageLines{show_line, this};
}

void InstallDisplay::show_line(void* display, std::span<const char> text, bool same_line) {
  auto& self = *static_cast<InstallDisplay*>(display);
  if (self.line_open_ && !same_line)
    std::fputc('\n', stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  self.line_open_ = true;
}

void InstallDisplay::finish(Pc& pc, bool keys_reach_ht) {
  if (terminal_) {
    pc.on_safe_point({});
    TextRow shown{};
    copy_from_far(pc, shown.data(), activation_row(), shown.size());
    const auto for_terminal = keys_reach_ht ? std::nullopt : terminal_activation_row(shown);
    if (for_terminal)
      copy_to_far(pc, activation_row(), for_terminal->data(), for_terminal->size());
    terminal_->finish(pc);
    copy_to_far(pc, activation_row(), shown.data(), shown.size());
  } else if (line_open_) {
    std::fputc('\n', stdout);
    line_open_ = false;
  }
  std::fflush(stdout);
}

void InstallDisplay::detach(Pc& pc) {
  pc.on_bell({});
  pc.on_standard_output({});
}

}  // namespace huetrace::ht
