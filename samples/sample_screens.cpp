// SPDX-License-Identifier: MIT
#include "samples/sample_screens.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/snapshot/snapshot_palette.h"
#include "host/snapshot/snapshot_png_encode.h"

namespace huetrace::samples {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Code page 437 frame characters.
struct Frame {
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr Frame double_frame{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr Frame single_frame{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr std::uint8_t shades[] = {0xB0, 0xB1, 0xB2, 0xDB};

class TextCanvas {
 public:
  TextCanvas(int columns, int rows, std::uint8_t attribute)
      : columns_(columns), cells_(2 * columns * rows) {
    for (std::size_t i = 0; i < cells_.size(); i += 2)
      cells_[i] = ' ', cells_[i + 1] = attribute;
  }
  void put(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    cells_[2 * (row * columns_ + column)] = character;
    cells_[2 * (row * columns_ + column) + 1] = attribute;
  }
  void write(int column, int row, std::string_view text, std::uint8_t attribute) {
    for (const char c : text)
      put(column++, row, static_cast<std::uint8_t>(c), attribute);
  }
  void box(int left, int top, int right, int bottom, const Frame& frame, std::uint8_t attribute) {
    for (int column = left + 1; column < right; ++column) {
      put(column, top, frame.horizontal, attribute);
      put(column, bottom, frame.horizontal, attribute);
    }
    for (int row = top + 1; row < bottom; ++row) {
      put(left, row, frame.vertical, attribute);
      put(right, row, frame.vertical, attribute);
    }
    put(left, top, frame.top_left, attribute);
    put(right, top, frame.top_right, attribute);
    put(left, bottom, frame.bottom_left, attribute);
    put(right, bottom, frame.bottom_right, attribute);
  }
  const Bytes& cells() const { return cells_; }

 private:
  int columns_;
  Bytes cells_;
};

const char* const colour_names[] = {"black", "blue",    "green", "cyan",
                                    "red",   "magenta", "brown", "light grey"};

// Foreground colours 1 to 7 in both intensities, each with its name: every text ink once, and
// the bright cells that print twice.
void colour_table(TextCanvas& screen, int left, int top, int name_width) {
  for (int colour = 1; colour < 8; ++colour) {
    const auto normal = static_cast<std::uint8_t>(colour);
    const auto bright = static_cast<std::uint8_t>(colour | 0x08);
    screen.write(left, top + colour - 1, colour_names[colour], normal);
    screen.write(left + name_width, top + colour - 1, "bright", bright);
  }
}

Bytes colour_text_80() {
  TextCanvas screen(80, 25, 0x07);
  screen.box(0, 0, 79, 24, double_frame, 0x1F);
  screen.write(26, 1, " Huetrace colour text sample ", 0x1E);
  screen.box(3, 3, 38, 12, single_frame, 0x0B);
  screen.write(5, 3, " Colours ", 0x0F);
  colour_table(screen, 6, 4, 14);
  screen.box(42, 3, 76, 12, single_frame, 0x0E);
  screen.write(44, 3, " Shades and blocks ", 0x0F);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 28; ++column) {
      screen.put(45 + column, 5 + row, shades[(column / 7 + row) % 4],
                 static_cast<std::uint8_t>(1 + (column / 7 + row) % 7));
    }
  }
  screen.write(45, 10, "Attribute 1Eh: ", 0x07);
  screen.write(60, 10, "A", 0x1E);
  screen.box(3, 14, 76, 21, double_frame, 0x0A);
  screen.write(6, 15, "Every cell prints as its character in the ink of its foreground", 0x07);
  screen.write(6, 16, "colour; the background never prints. Codes below 20h print as", 0x07);
  screen.write(6, 17, "spaces:", 0x07);
  for (int code = 0; code < 0x20; ++code)
    screen.put(14 + code, 17, static_cast<std::uint8_t>(code), 0x0C);
  screen.write(6, 19, "Bright cells are struck twice: ", 0x07);
  screen.write(37, 19, "BOLD", 0x0F);
  screen.write(2, 23, "F1 Help  F2 Colours  F10 Print", 0x30);
  return screen.cells();
}

// A SAUCE record for a file of `size` bytes before it.
struct SauceFields {
  std::uint8_t data_type, file_type, width_field, rows, comment_lines, flags;
};
Bytes sauce_record(std::string_view title, std::uint32_t size, const SauceFields& fields) {
  Bytes record(128, ' ');
  const std::string id = "SAUCE00";
  std::copy(id.begin(), id.end(), record.begin());
  std::copy(title.begin(), title.end(), record.begin() + 7);
  const std::string date = "19890101";
  std::copy(date.begin(), date.end(), record.begin() + 82);
  std::fill(record.begin() + 90, record.end(), 0);
  for (int i = 0; i < 4; ++i)
    record[90 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  record[94] = fields.data_type;
  record[95] = fields.file_type;
  record[96] = fields.width_field;
  record[98] = fields.rows;
  record[104] = fields.comment_lines;
  record[105] = fields.flags;
  return record;
}

// A SAUCE record saying the cells are binary text `columns` wide, with one comment line, after
// the end-of-file byte that SAUCE readers expect.
Bytes with_sauce(Bytes cells, int columns, std::string_view title) {
  cells.push_back(0x1A);
  std::string comment = "COMNTMade by make_samples.";
  comment.resize(5 + 64, ' ');  // one comment line of 64 characters
  cells.insert(cells.end(), comment.begin(), comment.end());
  const auto size = static_cast<std::uint32_t>(cells.size());
  // Binary text gives its width in character pairs, in the file type.
  const Bytes record =
      sauce_record(title, size, {5, static_cast<std::uint8_t>(columns / 2), 0, 0, 1, 0});
  cells.insert(cells.end(), record.begin(), record.end());
  return cells;
}

Bytes colour_text_40() {
  TextCanvas screen(40, 25, 0x07);
  screen.box(0, 0, 39, 24, double_frame, 0x0B);
  screen.write(6, 2, "Huetrace 40-column sample", 0x0F);
  screen.box(3, 4, 36, 12, single_frame, 0x0E);
  colour_table(screen, 6, 5, 12);
  for (int column = 1; column < 39; ++column) {
    screen.put(column, 14, 0xDF, static_cast<std::uint8_t>(1 + column % 7));
    screen.put(column, 16, 0xDC, static_cast<std::uint8_t>(9 + column % 7));
  }
  screen.write(4, 19, "Forty cells to a row.", 0x0A);
  screen.write(4, 21, "Press any key", 0x8F);  // blinking: blink never prints
  return screen.cells();
}

// XBin's run-length compression: runs of one repeated cell, and plain runs between them.
Bytes xbin_compressed(const Bytes& cells, int columns, int rows) {
  Bytes file{'X',  'B',
             'I',  'N',
             0x1A, static_cast<std::uint8_t>(columns),
             0,    static_cast<std::uint8_t>(rows),
             0,    16,
             0x04};
  const std::size_t count = cells.size() / 2;
  const auto same = [&](std::size_t a, std::size_t b) {
    return cells[2 * a] == cells[2 * b] && cells[2 * a + 1] == cells[2 * b + 1];
  };
  std::size_t cell = 0;
  while (cell < count) {
    std::size_t length = 1;
    while (cell + length < count && length < 64 && same(cell, cell + length))
      ++length;
    if (length >= 2) {
      file.insert(file.end(), {static_cast<std::uint8_t>(0xC0 | (length - 1)), cells[2 * cell],
                               cells[2 * cell + 1]});
    } else {
      while (cell + length < count && length < 64 &&
             !(cell + length + 1 < count && same(cell + length, cell + length + 1))) {
        ++length;
      }
      file.push_back(static_cast<std::uint8_t>(length - 1));
      file.insert(file.end(), cells.begin() + 2 * cell, cells.begin() + 2 * (cell + length));
    }
    cell += length;
  }
  return file;
}

Bytes monochrome_text() {
  constexpr std::uint8_t normal = 0x07, bright = 0x0F, reverse = 0x70, underline = 0x01;
  TextCanvas screen(80, 25, normal);
  screen.box(0, 0, 79, 24, double_frame, bright);
  screen.write(24, 2, "Huetrace monochrome text sample", bright);
  screen.box(10, 5, 69, 15, single_frame, normal);
  screen.write(14, 7, "Normal text, as most of a monochrome screen is.", normal);
  screen.write(14, 9, "Bright text, struck twice on paper.", bright);
  screen.write(14, 11, " Reverse video prints in the ink of colour 0 ", reverse);
  screen.write(14, 13, "Underlined text prints without its underline.", underline);
  for (int column = 1; column < 79; ++column)
    screen.put(column, 18, shades[column % 4], normal);
  screen.write(2, 22, "A:\\>", normal);
  screen.put(6, 22, '_', 0x87);
  return screen.cells();
}

// A Linux console of 80x25 as /dev/vcsa gives it: lines, columns, cursor, then the cells.
Bytes console_vcsa() {
  TextCanvas screen(80, 25, 0x07);
  const char* const lines[] = {
      "Debian GNU/Linux tty1",
      "",
      "login: operator",
      "Password:",
      "Last login: Mon Jan  2 09:00:00 on tty1",
      "$ ls -l /dev/usb",
      "total 0",
      "crw-rw---- 1 root lp 180, 0 Jan  2 09:00 lp0",
      "$ htprint screen.vcsa -o /dev/usb/lp0",
  };
  int row = 0;
  for (const char* line : lines)
    screen.write(0, row++, line, 0x07);
  screen.write(0, row, "$ ", 0x07);
  screen.write(0, 7, "crw-rw----", 0x0E);
  screen.write(41, 7, "lp0", 0x0B);
  Bytes file{25, 80, 2, static_cast<std::uint8_t>(row)};
  file.insert(file.end(), screen.cells().begin(), screen.cells().end());
  return file;
}

// --- Pictures --------------------------------------------------------------------------------

class PixelCanvas {
 public:
  PixelCanvas(int width, int height, std::uint8_t colour)
      : width_(width), height_(height), colours_(width * height, colour) {}
  void set(int x, int y, std::uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
      colours_[y * width_ + x] = colour;
  }
  void rectangle(int left, int top, int right, int bottom, std::uint8_t colour) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x)
        set(x, y, colour);
    }
  }
  void outline(int left, int top, int right, int bottom, int thickness, std::uint8_t colour) {
    rectangle(left, top, right, top + thickness - 1, colour);
    rectangle(left, bottom - thickness + 1, right, bottom, colour);
    rectangle(left, top, left + thickness - 1, bottom, colour);
    rectangle(right - thickness + 1, top, right, bottom, colour);
  }
  // A ring between two radii, round in pixels as the printer's square dots show it.
  void ring(int cx, int cy, int inner, int outer, std::uint8_t colour) {
    for (int y = cy - outer; y <= cy + outer; ++y) {
      for (int x = cx - outer; x <= cx + outer; ++x) {
        const int distance_squared = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (distance_squared <= outer * outer && distance_squared >= inner * inner) {
          set(x, y, colour);
        }
      }
    }
  }
  void diagonal(int left, int top, int length, std::uint8_t colour) {
    for (int i = 0; i < length; ++i)
      set(left + i, top + i / 2, colour);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t at(int x, int y) const { return colours_[y * width_ + x]; }

 private:
  int width_, height_;
  Bytes colours_;
};

// The 16 colours as a capture scales the adapter's 6-bit values (0x55 as 0x54, 0xFF as 0xFC).
host::Rgb six_bit_scaled(std::uint8_t number) {
  const auto scale = [](std::uint8_t channel) {
    return static_cast<std::uint8_t>(channel / 0x55 * 0x15 * 4);
  };
  const host::Rgb colour = host::standard_colours[number];
  return {scale(colour.red), scale(colour.green), scale(colour.blue)};
}

// An emulator's 256-entry palette: the 16 colours first, the rest a grey ramp no mode here uses.
std::vector<host::Rgb> emulator_palette() {
  std::vector<host::Rgb> palette;
  for (std::uint8_t number = 0; number < 16; ++number)
    palette.push_back(six_bit_scaled(number));
  for (int entry = 16; entry < 256; ++entry) {
    const auto grey = static_cast<std::uint8_t>(entry);
    palette.push_back({grey, grey, grey});
  }
  return palette;
}

// Indexed by screen colour number, as captures of the 16-colour modes are.
Bytes indexed_picture(const PixelCanvas& canvas) {
  host::PngPicture picture{static_cast<std::uint32_t>(canvas.width()),
                           static_cast<std::uint32_t>(canvas.height()),
                           emulator_palette(),
                           {}};
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x)
      picture.samples.push_back(canvas.at(x, y));
  }
  return host::encode_png(picture).value();
}

// Red, green, blue, each colour number shown as `shown[number]`.
Bytes rgb_picture(const PixelCanvas& canvas, const std::vector<std::uint8_t>& shown) {
  host::PngPicture picture{static_cast<std::uint32_t>(canvas.width()),
                           static_cast<std::uint32_t>(canvas.height()),
                           {},
                           {}};
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const host::Rgb colour = six_bit_scaled(shown[canvas.at(x, y)]);
      picture.samples.insert(picture.samples.end(), {colour.red, colour.green, colour.blue});
    }
  }
  return host::encode_png(picture).value();
}

// All 16 colours as swatches along the top, rings below, on a white ground framed in black.
PixelCanvas ega_picture(int width, int height) {
  constexpr std::uint8_t white = 15, black = 0;
  PixelCanvas canvas(width, height, white);
  canvas.outline(0, 0, width - 1, height - 1, 2, black);
  const int swatch = (width - 16) / 16;
  for (int colour = 0; colour < 16; ++colour) {
    const int left = 8 + colour * swatch;
    canvas.rectangle(left, 8, left + swatch - 3, height / 5, static_cast<std::uint8_t>(colour));
    canvas.outline(left, 8, left + swatch - 3, height / 5, 1, black);
  }
  const int cx = width / 2, cy = height * 3 / 5, radius = height * 2 / 5 - 12;
  for (int band = 0; band < 14; ++band) {
    const int outer = radius - band * radius / 14;
    canvas.ring(cx, cy, outer - radius / 14 + 1, outer, static_cast<std::uint8_t>(1 + band));
  }
  for (int i = 0; i < 8; ++i) {
    canvas.diagonal(12 + i * 3, height / 4 + 4, width / 5, static_cast<std::uint8_t>(i));
  }
  return canvas;
}

// Mode 04h, palette 1: 0 black, 1 cyan, 2 magenta, 3 white.
Bytes cga_320_picture() {
  PixelCanvas canvas(320, 200, 3);
  canvas.outline(0, 0, 319, 199, 2, 0);
  canvas.ring(95, 100, 50, 80, 1);
  canvas.ring(95, 100, 20, 40, 2);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      canvas.rectangle(190 + x * 14, 30 + y * 18, 190 + x * 14 + 13, 30 + y * 18 + 17,
                       static_cast<std::uint8_t>((x + y) % 3));
    }
  }
  return rgb_picture(canvas, {0, 11, 13, 15});
}

// Mode 06h: black lines on white.
Bytes cga_640_picture() {
  PixelCanvas canvas(640, 200, 1);
  canvas.outline(0, 0, 639, 199, 2, 0);
  for (int r = 10; r < 95; r += 12)
    canvas.ring(110, 100, r, r + 3, 0);
  for (int i = 0; i < 40; ++i)
    canvas.diagonal(340 + i * 7, 10, 180, static_cast<std::uint8_t>(i % 2 == 0 ? 0 : 1));
  canvas.rectangle(360, 150, 620, 185, 0);
  return rgb_picture(canvas, {0, 15});
}

// ANSI art as art tools write it: colours by SGR, rows placed by cursor moves, full rows that
// wrap by themselves, 30 rows (two screens), and a SAUCE record (80 columns, iCE colours).
Bytes ansi_art() {
  std::string art = "\x1b[0m\x1b[2J\x1b[1;44;37m";
  for (int column = 0; column < 80; ++column)  // a full row: the next text starts the next row
    art += static_cast<char>(0xDC);
  art += "\x1b[0m\x1b[3;27H\x1b[1;33mHuetrace ANSI art sample\x1b[0m";
  const char* const names[] = {"black", "red",     "green", "yellow",
                               "blue",  "magenta", "cyan",  "white"};
  for (int colour = 1; colour < 8; ++colour) {
    art += "\x1b[" + std::to_string(4 + colour) + ";6H\x1b[3" + std::to_string(colour) + "m" +
           names[colour] + "\x1b[" + std::to_string(4 + colour) + ";20H\x1b[1mbright\x1b[0m";
    art += "\x1b[" + std::to_string(4 + colour) + ";40H\x1b[9" + std::to_string(colour) + "m";
    for (int shade = 0; shade < 4; ++shade)
      art += std::string(4, static_cast<char>(shades[shade]));
  }
  art += "\x1b[13;6H\x1b[7;36mreverse\x1b[0m \x1b[5;35mblink\x1b[0m \x1b[105mbright ground";
  art += "\x1b[0m\x1b[15;1H";
  for (int row = 15; row <= 30; ++row) {
    art += "\x1b[38;5;" + std::to_string(16 + row * 7) + "m";
    art += "Row " + std::to_string(row) + "\t\x1b[38;2;255;85;85mtrue colour\x1b[0m\r\n";
  }
  art += "\x1a";
  Bytes bytes(art.begin(), art.end());
  // Character art, ANSI, 80 columns, 30 rows, iCE colours.
  const Bytes record =
      sauce_record("Huetrace ANSI art sample", static_cast<std::uint32_t>(bytes.size() - 1),
                   {1, 1, 80, 30, 0, 1});
  bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

}  // namespace

std::vector<SampleScreen> sample_screens() {
  return {
      {"colour80.bin", {}, with_sauce(colour_text_80(), 80, "Huetrace colour text sample")},
      {"colour40.xb", {}, xbin_compressed(colour_text_40(), 40, 25)},
      {"mono.bin", {"--mono"}, monochrome_text()},
      {"console.vcsa", {}, console_vcsa()},
      {"art.ans", {"--all-screens"}, ansi_art()},
      {"cga320x200.png", {}, cga_320_picture()},
      {"cga640x200.png", {}, cga_640_picture()},
      {"ega320x200.png", {}, indexed_picture(ega_picture(320, 200))},
      {"ega640x200.png", {}, indexed_picture(ega_picture(640, 200))},
      {"ega640x350.png", {}, indexed_picture(ega_picture(640, 350))},
  };
}

}  // namespace huetrace::samples
