// SPDX-License-Identifier: MIT
#include "programs/ht/ht_display.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "pc/ht/installer/installer_messages.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace::ht {

namespace {

constexpr std::size_t screen_columns = 80;
using TextRow = std::array<std::uint8_t, 2 * screen_columns>;  // character and attribute pairs

FarPtr activation_row() {
  return {
      static_cast<std::uint16_t>(2 * screen_columns * installer_message::activation_line_at.row),
      display::colour_text_segment};
}

// HT's activation line, "Press <label> twice to send colour screen to printer!", as a terminal
// can follow it, with the key's label as HT shows it; and how long HT's line is. None when `text`
// does not start with an activation line.
struct TerminalActivation {
  std::string line;
  std::size_t hts_length = 0;
};
std::optional<TerminalActivation> terminal_activation(std::string_view text) {
  constexpr std::string_view press = "Press ", twice = " twice";
  const auto& line_end = installer_message::activation_line_end.text;
  const std::string_view end_text(line_end.data(), line_end.size());
  const auto label_end = text.find(twice);
  if (!text.starts_with(press) || label_end == std::string_view::npos ||
      text.substr(label_end + twice.size()).substr(0, end_text.size()) != end_text) {
    return std::nullopt;
  }
  return TerminalActivation{"In a terminal, press " +
                                std::string(text.substr(press.size(), label_end - press.size())) +
                                " twice with htkeys --hotkey",
                            label_end + twice.size() + end_text.size()};
}

// The activation row of the install screen as a terminal can follow it; none when the row holds
// no activation line (an installer that refused).
std::optional<TextRow> terminal_activation_row(const TextRow& shown) {
  const std::size_t column = installer_message::activation_line_at.col;
  std::string text;
  for (std::size_t cell = column; cell < screen_columns; ++cell)
    text.push_back(static_cast<char>(shown[2 * cell]));
  const auto activation = terminal_activation(text);
  // The box's inside goes on three cells past HT's line.
  if (!activation || activation->line.size() > activation->hts_length + 3)
    return std::nullopt;
  TextRow row = shown;
  for (std::size_t i = 0; i < std::max(activation->hts_length, activation->line.size()); ++i) {
    row[2 * (column + i)] =
        static_cast<std::uint8_t>(i < activation->line.size() ? activation->line[i] : ' ');
  }
  return row;
}

}  // namespace

InstallDisplay::InstallDisplay(Pc& pc) {
  // A terminal that cannot show the screen (too small, of a type terminfo does not know) gets
  // the lines too: the installer needs no keys, so it can run anywhere.
  auto opened = host::Terminal::open("ht", host::ScreenAtEnd::keep);
  if (opened)
    terminal_ = std::move(*opened);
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
  if (self.line_open_ && !same_line) {
    std::fputc('\n', stdout);
    self.note_activation_line();
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  self.line_.append(text.data(), text.size());
  self.line_open_ = true;
}

void InstallDisplay::note_activation_line() {
  if (const auto activation = terminal_activation(line_))
    terminal_activation_line_ = activation->line;
  line_.clear();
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
    note_activation_line();
    line_open_ = false;
    // Lines in a terminal too small for the screen: what HT said, then how a terminal follows it.
    if (!keys_reach_ht && !terminal_activation_line_.empty() && ::isatty(STDOUT_FILENO))
      std::printf("%s\n", terminal_activation_line_.c_str());
  }
  std::fflush(stdout);
}

void InstallDisplay::detach(Pc& pc) {
  pc.on_bell({});
  pc.on_standard_output({});
}

}  // namespace huetrace::ht
