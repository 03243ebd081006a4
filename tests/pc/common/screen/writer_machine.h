// SPDX-License-Identifier: MIT
// A virtual PC running one program whose record is a screen writer, and the screen as tests
// describe it: runs of characters on a blank 80x25 screen.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "pc/common/screen/screen_writer.h"
#include "platform/virtual/machine.h"

namespace huetrace::screen_test {

using namespace screen_code;

struct WriterProgram {
  ScreenWriter writer;
};

constexpr std::uint8_t normal = 0x07;
constexpr std::uint8_t space = ' ';

// A row segment of the screen: characters from (col, row) on, all in one attribute.
struct Run {
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  std::string text;
  std::uint8_t attribute = normal;
};

inline std::string repeated(std::size_t count, std::uint8_t character) {
  return std::string(count, static_cast<char>(character));
}

// Rows first to last filled with `character`.
inline std::vector<Run> filled_rows(std::uint8_t first, std::uint8_t last, std::uint8_t character,
                                    std::uint8_t attribute) {
  std::vector<Run> runs;
  for (int row = first; row <= last; ++row) {
    runs.push_back({0, static_cast<std::uint8_t>(row), repeated(80, character), attribute});
  }
  return runs;
}

inline std::vector<Run> joined(std::vector<Run> first, const std::vector<Run>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// The 80x25 cells as the screen should hold them: blank, then the runs in order.
using Cells = std::array<std::uint8_t, 4000>;
inline Cells expected_cells(const std::vector<Run>& runs) {
  Cells cells;
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = space;
    cells[i + 1] = normal;
  }
  for (const Run& run : runs) {
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      const std::size_t cell = (run.row * 80u + run.col + i) * 2;
      cells[cell] = static_cast<std::uint8_t>(run.text[i]);
      cells[cell + 1] = run.attribute;
    }
  }
  return cells;
}

template <class... Parts>
std::vector<std::uint8_t> text(const Parts&... parts) {
  const auto joined_text = screen_text(parts...);
  return {joined_text.bytes.begin(), joined_text.bytes.end()};
}

class WriterMachine {
 public:
  // `before_init` sees the machine as the program finds it, before screen_init.
  WriterMachine(WriterForm form, bool monochrome, const std::function<void(Pc&)>& before_init = {})
      : pc_(config(monochrome)), writer_(pc_.start_program<WriterProgram>("").writer) {
    if (before_init)
      before_init(pc_);
    screen_init(pc_, writer_, form);
  }

  Pc& pc() { return pc_; }
  ScreenWriter& writer() { return writer_; }
  std::uint16_t segment() const { return writer_.video_segment; }

  void fill(const std::vector<Run>& runs) {
    const Cells cells = expected_cells(runs);
    for (std::uint16_t i = 0; i < cells.size(); ++i) {
      pc_.memory().write_byte(FarPtr{i, segment()}, cells[i]);
    }
  }
  Cells cells() const {
    Cells cells;
    for (std::uint16_t i = 0; i < cells.size(); ++i) {
      cells[i] = pc_.memory().read_byte(FarPtr{i, segment()});
    }
    return cells;
  }
  CursorPosition put(std::span<const std::uint8_t> bytes) { return put_text(pc_, writer_, bytes); }

  // The hardware cursor of page 0 and its shape, from the BIOS data area.
  CursorPosition hardware_cursor() const {
    const std::uint16_t position = pc_.memory().read_word(FarPtr{0x0050, 0x0040});
    return CursorPosition{low_byte(position), high_byte(position)};
  }
  std::uint16_t hardware_cursor_shape() const {
    return pc_.memory().read_word(bios_data::cursor_shape);
  }
  std::uint8_t video_mode() const { return pc_.memory().read_byte(bios_data::video_mode); }

 private:
  static MachineConfig config(bool monochrome) {
    MachineConfig config;
    config.monochrome = monochrome;
    return config;
  }

  Pc pc_;
  ScreenWriter& writer_;
};

// Reports a differing cell by its place, so a failure reads like the screen.
inline void expect_screen(const Cells& actual, const Cells& expected) {
  for (std::size_t cell = 0; cell < 2000; ++cell) {
    const unsigned col = cell % 80, row = cell / 80;
    EXPECT_EQ(actual[cell * 2], expected[cell * 2]) << "character at " << col << ", " << row;
    EXPECT_EQ(actual[cell * 2 + 1], expected[cell * 2 + 1])
        << "attribute at " << col << ", " << row;
  }
}

}  // namespace huetrace::screen_test
