#include "programs/ht/ht_display.h"

#include <cstdio>
#include <string>
#include <variant>

#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace::ht {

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

void InstallDisplay::finish(Pc& pc) {
  if (terminal_) {
    pc.on_safe_point({});
    terminal_->finish(pc);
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
