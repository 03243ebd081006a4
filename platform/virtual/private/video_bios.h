// SPDX-License-Identifier: MIT
// int 10h: the video BIOS of a CGA/EGA-class adapter (text modes 0-3 and 7, graphics modes 4-6
// and 0Dh-10h): mode, cursor, page, scrolling, pixels and teletype output.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pc.h"
#include "platform/virtual/private/handler_table.h"
#include "platform/virtual/private/memory.h"
#include "platform/virtual/private/video_adapter.h"

namespace huetrace::vpc {

class VideoBios {
 public:
  VideoBios(Memory& memory, VideoAdapter& adapter) : memory_(memory), adapter_(adapter) {}

  void install(HandlerTable& table);
  void on_bell(std::function<void()> bell) { bell_ = std::move(bell); }

  // AH=00h with AL as given: bit 7 keeps the display memory.
  void set_mode(std::uint8_t mode);
  void serve(Registers& regs);

 private:
  struct Cursor {
    std::uint8_t column = 0, row = 0;
  };
  struct Window {
    std::uint8_t top = 0, left = 0, bottom = 0, right = 0;
  };

  std::uint8_t active_page() const;
  Cursor cursor(std::uint8_t page) const;
  void set_cursor(std::uint8_t page, Cursor at);
  FarPtr text_cell(std::uint8_t page, Cursor at) const;
  // Scrolls the window of the active page up (or down) by `lines`; 0 or too many blank it.
  void scroll(bool up, std::uint8_t lines, std::uint8_t fill, Window window);
  void copy_cell(Cursor from, Cursor to);
  void blank_cell(Cursor at, std::uint8_t fill);
  void teletype(std::uint8_t character);
  std::uint8_t graphics_page(std::uint8_t requested) const;

  Memory& memory_;
  VideoAdapter& adapter_;
  std::function<void()> bell_;
};

}  // namespace huetrace::vpc
