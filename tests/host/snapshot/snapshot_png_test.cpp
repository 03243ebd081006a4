// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <functional>

#include "host/snapshot/snapshot_png_encode.h"
#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

using testing::Bytes;

// A standard colour as a capture scales the adapter's 6-bit value: level times 4, so 0x55 is
// written as 0x54 and 0xFF as 0xFC.
Rgb six_bit_scaled(std::uint8_t number) {
  const auto scale = [](std::uint8_t channel) {
    return static_cast<std::uint8_t>(channel / 0x55 * 0x15 * 4);
  };
  const Rgb colour = standard_colours[number];
  return {scale(colour.red), scale(colour.green), scale(colour.blue)};
}

Bytes rgb_png(std::uint32_t width, std::uint32_t height,
              const std::function<Rgb(std::uint32_t, std::uint32_t)>& colour_at) {
  PngPicture picture{width, height, {}, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgb colour = colour_at(x, y);
      picture.samples.insert(picture.samples.end(), {colour.red, colour.green, colour.blue});
    }
  }
  return encode_png(picture).value();
}

Bytes indexed_png(std::uint32_t width, std::uint32_t height, std::vector<Rgb> palette,
                  const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& index_at) {
  PngPicture picture{width, height, std::move(palette), {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x)
      picture.samples.push_back(index_at(x, y));
  }
  return encode_png(picture).value();
}

// An emulator's 256-entry palette: the 16 colours first, then entries no 16-colour mode uses.
std::vector<Rgb> emulator_palette() {
  std::vector<Rgb> palette;
  for (std::uint8_t number = 0; number < 16; ++number)
    palette.push_back(six_bit_scaled(number));
  for (int entry = 16; entry < 256; ++entry) {
    palette.push_back(
        {static_cast<std::uint8_t>(entry), 0x33, static_cast<std::uint8_t>(255 - entry)});
  }
  return palette;
}

// The same PNG with its palette cut to `entries`, the chunk's length and CRC made right again.
Bytes with_palette_cut_to(Bytes png, std::uint32_t entries) {
  const std::string type = "PLTE";
  const auto at = std::search(png.begin(), png.end(), type.begin(), type.end()) - png.begin();
  const std::uint32_t old_length =
      png[at - 4] << 24 | png[at - 3] << 16 | png[at - 2] << 8 | png[at - 1];
  const std::uint32_t length = 3 * entries;
  Bytes chunk(png.begin() + at, png.begin() + at + 4 + length);
  const std::uint32_t crc =
      static_cast<std::uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size())));
  for (const std::uint32_t word : {crc}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      chunk.push_back(static_cast<std::uint8_t>(word >> shift));
  }
  png[at - 1] = static_cast<std::uint8_t>(length);
  png[at - 2] = static_cast<std::uint8_t>(length >> 8);
  png.erase(png.begin() + at, png.begin() + at + 4 + old_length + 4);
  png.insert(png.begin() + at, chunk.begin(), chunk.end());
  return png;
}

const GraphicsScreen& graphics(const SnapshotResult& result) {
  static const GraphicsScreen none;
  const auto* screen = std::get_if<GraphicsScreen>(&testing::loaded(result).screen);
  if (screen == nullptr) {
    ADD_FAILURE() << "not a graphics screen";
    return none;
  }
  return *screen;
}

std::uint8_t pixel(const SnapshotResult& result, std::uint32_t x, std::uint32_t y) {
  const GraphicsScreen& screen = graphics(result);
  return screen.pixels.at(std::size_t{y} * screen.width + x);
}

// Vertical stripes of the given standard colour numbers, 8 pixels each.
std::function<Rgb(std::uint32_t, std::uint32_t)> stripes(std::vector<std::uint8_t> numbers) {
  return [numbers](std::uint32_t x, std::uint32_t) {
    return six_bit_scaled(numbers[x / 8 % numbers.size()]);
  };
}

// The same screen saved with its palette in another order, or indexed by the 16 colours rather
// than by the mode's colour numbers, as emulators and picture tools write it.
TEST(PngSnapshot, ColoursAreMatchedByWhatTheyShowWhateverThePaletteOrder) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    std::vector<std::uint8_t> colours;  // the screen's colours, as standard colour numbers
    std::vector<std::uint8_t> numbers;  // its colour numbers
    std::uint8_t mode;
  };
  const Case cases[] = {
      {"EGA, 16 colours",
       320,
       200,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       0x0D},
      {"EGA, some colours", 640, 350, {14, 9, 0}, {14, 9, 0}, 0x10},
      {"CGA palette 1", 320, 200, {0, 11, 13, 15}, {0, 1, 2, 3}, 0x04},
      {"black and white", 640, 200, {0, 15}, {0, 1}, 0x06},
  };
  for (const Case& c : cases) {
    const auto index_at = [&](std::uint32_t x, std::uint32_t y) {
      return static_cast<std::uint8_t>((x / 8 + y / 10) % c.colours.size());
    };
    // Palette entry i holds colour colours[i] (palette order reversed), or the entry of the
    // standard colour itself in an emulator's 256-colour palette.
    std::vector<Rgb> reordered;
    for (const std::uint8_t colour : c.colours)
      reordered.push_back(six_bit_scaled(colour));
    std::reverse(reordered.begin(), reordered.end());
    const auto reversed_index = [&](std::uint32_t x, std::uint32_t y) {
      return static_cast<std::uint8_t>(c.colours.size() - 1 - index_at(x, y));
    };
    const auto by_standard_colour = [&](std::uint32_t x, std::uint32_t y) {
      return c.colours[index_at(x, y)];
    };
    const Bytes pictures[] = {
        indexed_png(c.width, c.height, reordered, reversed_index),
        indexed_png(c.width, c.height, emulator_palette(), by_standard_colour),
        rgb_png(c.width, c.height,
                [&](std::uint32_t x, std::uint32_t y) {
                  return six_bit_scaled(by_standard_colour(x, y));
                }),
    };
    for (const Bytes& picture : pictures) {
      const auto result = load_png(picture, {});
      ASSERT_EQ(testing::loaded(result).mode, c.mode) << c.what;
      for (std::uint32_t y = 0; y < c.height; y += 5) {
        for (std::uint32_t x = 0; x < c.width; x += 3)
          ASSERT_EQ(pixel(result, x, y), c.numbers[index_at(x, y)])
              << c.what << " at " << x << ", " << y;
      }
    }
  }
}

// DOSBox saves its 200-line modes of 640 pixels with every row twice; pixels of their own in a
// row (here the first two) keep them 640 wide.
TEST(PngSnapshot, RowsInIdenticalPairsAreA200RowScreen) {
  const auto colour_at = [](std::uint32_t x, std::uint32_t y) {
    return six_bit_scaled((x / 16 + y / 8 + (x == 1 ? 1 : 0)) % 2 == 0 ? 0 : 15);
  };
  const auto doubled = [&](std::uint32_t x, std::uint32_t y) { return colour_at(x, y / 2); };
  const auto result = load_png(rgb_png(640, 400, doubled), {});
  EXPECT_EQ(testing::loaded(result).mode, 0x06);
  ASSERT_EQ(graphics(result).height, 200);
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 640; x += 4)
      ASSERT_EQ(pixel(result, x, y), (x / 16 + y / 8) % 2 == 0 ? 0 : 1) << x << ", " << y;
  }
  const auto coloured = load_png(
      rgb_png(640, 400,
              [](std::uint32_t x, std::uint32_t) { return six_bit_scaled((x + 1) / 40 % 16); }),
      {});
  EXPECT_EQ(testing::loaded(coloured).mode, 0x0E);
  EXPECT_EQ(pixel(coloured, 638, 199), 15);
  EXPECT_EQ(testing::loaded(load_png(rgb_png(640, 400, doubled), testing::with_mode(0x8E))).mode,
            0x8E);
  EXPECT_EQ(testing::error_kind(load_png(rgb_png(640, 400, doubled), testing::with_mode(0x10))),
            SnapshotErrorKind::conflicting_option);
  // A palette may hold a colour twice (emulators fill unused entries with black): rows showing
  // the same colours are a pair whichever entries they use.
  std::vector<Rgb> palette = emulator_palette();
  palette[16] = six_bit_scaled(0);
  const auto paired_by_colour =
      load_png(indexed_png(640, 400, palette,
                           [](std::uint32_t x, std::uint32_t y) {
                             const bool white = (x / 16 + y / 16) % 2 != 0 || x == 1;
                             return static_cast<std::uint8_t>(white ? 15 : y % 2 == 0 ? 0 : 16);
                           }),
               {});
  ASSERT_EQ(graphics(paired_by_colour).height, 200);
  EXPECT_EQ(testing::loaded(paired_by_colour).mode, 0x06);
  EXPECT_EQ(pixel(paired_by_colour, 16, 0), 1);
}

TEST(PngSnapshot, TextScreensScreenshotsAreRefusedNamingTheFormatsThatPrintText) {
  // A text screen: every row of a character differs from the one below it.
  const auto text_like = [](std::uint32_t x, std::uint32_t y) {
    return six_bit_scaled((x * 7 + y * 3) % 5 == 0 ? 7 : 0);
  };
  const auto doubled = [](std::uint32_t, std::uint32_t y) {
    return six_bit_scaled(y / 2 % 2 ? 15 : 0);
  };
  struct Case {
    const char* what;
    Bytes picture;
    SnapshotOptions options;
    SnapshotErrorKind kind;
  };
  Bytes one_row_differs = rgb_png(640, 400, [&](std::uint32_t x, std::uint32_t y) {
    return x == 300 && y == 251 ? six_bit_scaled(0) : doubled(x, y);  // white in its pair
  });
  Bytes last_row_differs = rgb_png(640, 400, [&](std::uint32_t x, std::uint32_t y) {
    return x == 0 && y == 399 ? six_bit_scaled(0) : doubled(x, y);  // the last pair is white
  });
  const Case cases[] = {
      {"640x400", rgb_png(640, 400, text_like), {}, SnapshotErrorKind::unsupported_size},
      {"640x400, one pixel off its pair", one_row_differs, {}, SnapshotErrorKind::unsupported_size},
      {"640x400, the last row off its pair",
       last_row_differs,
       {},
       SnapshotErrorKind::unsupported_size},
      {"720x400", rgb_png(720, 400, text_like), {}, SnapshotErrorKind::unsupported_size},
      {"an EGA text screen", rgb_png(640, 350, text_like), testing::with_mode(0x03),
       SnapshotErrorKind::conflicting_option},
      {"a doubled one as mode 7", rgb_png(640, 400, doubled), testing::with_mode(0x07),
       SnapshotErrorKind::conflicting_option},
  };
  for (const Case& c : cases) {
    const auto result = load_png(c.picture, c.options);
    EXPECT_EQ(testing::error_kind(result), c.kind) << c.what;
    const std::string reason = testing::error_reason(result);
    EXPECT_NE(reason.find("cannot be printed as text"), std::string::npos)
        << c.what << ": " << reason;
    EXPECT_NE(reason.find(".bin, .xb, .vcsa or .ans"), std::string::npos)
        << c.what << ": " << reason;
  }
}

// Pictures of 640x350 keep to two colours in each 8x14 cell when they are text screens, and often
// when they are not: line art, filled shapes and charts print without a word.
TEST(PngSnapshot, OnlyAPictureThatReadsAsLinesOfTextGetsTheTextScreenNote) {
  constexpr std::uint8_t blue = 1, yellow = 14, white = 15, black = 0;
  // A letter of a made-up font: rows 2 to 10 of the cell, column 7 left clear; every character
  // its own shape.
  const auto letter_ink = [](std::uint32_t character, std::uint32_t x, std::uint32_t y) {
    if (y < 2 || y > 10 || x == 7)
      return false;
    const std::uint32_t row_bits = ((character + 5) * (y + 3) * 37 >> 2 | 0x80) & 0xFE;
    return (row_bits >> (7 - x) & 1) != 0;
  };
  // Lines of text on rows 3 to 7, words of five letters a space apart.
  const auto text = [&](std::uint32_t shift, std::uint32_t characters) {
    return [=](std::uint32_t x, std::uint32_t y) {
      const std::uint32_t column = x / 8, row = y / 14;
      const bool letter = row >= 3 && row <= 7 && column % 6 != 5;
      const bool ink =
          letter && letter_ink((column + row * 80) % characters, (x + shift) % 8, y % 14);
      return six_bit_scaled(ink ? yellow : blue);
    };
  };
  const auto line_drawing = [](std::uint32_t x, std::uint32_t y) {
    const int dx = static_cast<int>(x) - 320, dy = static_cast<int>(y) - 175;
    const int circle = dx * dx + dy * dy - 120 * 120;
    const bool on_circle = circle >= -120 && circle < 120;
    const bool on_rectangle = ((x == 100 || x == 400) && y >= 50 && y <= 250) ||
                              ((y == 50 || y == 250) && x >= 100 && x <= 400);
    const bool on_line = x == (y - 20) * 2 + 10;
    return six_bit_scaled(on_circle || on_rectangle || on_line ? white : black);
  };
  const auto rectangle = [](std::uint32_t x, std::uint32_t y) {
    return six_bit_scaled(x >= 203 && x <= 437 && y >= 101 && y <= 259 ? yellow : blue);
  };
  // Stars of five pixels, one in each of a scattering of cells.
  const auto stars = [](std::uint32_t x, std::uint32_t y) {
    const std::uint32_t column = x / 8, row = y / 14, cx = x % 8, cy = y % 14;
    const bool starred = (column * 7 + row * 11) % 9 == 0;
    const bool star = (cx == 3 && cy >= 5 && cy <= 7) || (cy == 6 && cx >= 2 && cx <= 4);
    return six_bit_scaled(starred && star ? white : black);
  };
  struct Case {
    const char* what;
    std::function<Rgb(std::uint32_t, std::uint32_t)> picture;
    bool noted;
  };
  const Case cases[] = {
      {"lines of text", text(0, 40), true},
      {"the same shapes touching the cells' right column", text(1, 40), false},
      {"one shape in every letter's place", text(0, 1), false},
      {"a line, a rectangle and a circle", line_drawing, false},
      {"a yellow rectangle on blue", rectangle, false},
      {"stars", stars, false},
  };
  for (const Case& c : cases) {
    const auto result = load_png(rgb_png(640, 350, c.picture), {});
    ASSERT_EQ(testing::error_kind(result), std::nullopt) << c.what;
    const auto& notes = testing::loaded(result).notes;
    const bool noted = std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
      return note.find("EGA text screen") != std::string::npos;
    });
    EXPECT_EQ(noted, c.noted) << c.what;
  }
}

TEST(PngSnapshot, ColoursMatchTheNearestStandardColourWithinTolerance) {
  // Every colour a little off, the way captures differ; index 200 makes the indices unusable.
  std::vector<Rgb> palette = emulator_palette();
  palette[200] = {0x0A, 0x00, 0xB4};  // blue, 10 off in red and blue
  palette[201] = {0xF4, 0xF6, 0x4C};  // yellow (FFFF55), 11 and 9 off
  const auto result = load_png(indexed_png(640, 200, palette,
                                           [](std::uint32_t x, std::uint32_t) {
                                             return static_cast<std::uint8_t>(x < 320 ? 200 : 201);
                                           }),
                               {});
  EXPECT_EQ(testing::loaded(result).mode, 0x0E);
  EXPECT_EQ(pixel(result, 0, 0), 1);
  EXPECT_EQ(pixel(result, 639, 199), 14);
}

TEST(PngSnapshot, AColourFarFromEveryColourIsAnErrorNamingThePixel) {
  const auto result =
      load_png(rgb_png(640, 350,
                       [](std::uint32_t x, std::uint32_t y) {
                         return x == 5 && y == 7 ? Rgb{0x80, 0x80, 0x80} : six_bit_scaled(9);
                       }),
               {});
  EXPECT_EQ(testing::error_kind(result), SnapshotErrorKind::unmatched_colour);
  const std::string reason = testing::error_reason(result);
  EXPECT_NE(reason.find("(5, 7)"), std::string::npos) << reason;
  EXPECT_NE(reason.find("#808080"), std::string::npos) << reason;
}

TEST(PngSnapshot, ModeAndColourNumbersFollowFromSizeAndColours) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    std::vector<std::uint8_t> colours;  // standard colour numbers of the stripes
    std::uint8_t mode;
    std::vector<std::uint8_t> numbers;  // the colour number of each stripe
  };
  const Case cases[] = {
      {"CGA palette 1 bright", 320, 200, {0, 11, 13, 15}, 0x04, {0, 1, 2, 3}},
      {"CGA palette 1 on blue", 320, 200, {1, 11, 13, 15}, 0x04, {0, 1, 2, 3}},
      {"CGA palette 0 dim", 320, 200, {0, 6, 4, 2}, 0x04, {0, 3, 2, 1}},
      {"CGA palette 1 dim on blue", 320, 200, {1, 3, 5, 7}, 0x04, {0, 1, 2, 3}},
      {"mode 5's palette", 320, 200, {0, 11, 12, 15}, 0x05, {0, 1, 2, 3}},
      {"mode 5's dim palette, no black", 320, 200, {3, 4, 7}, 0x05, {1, 2, 3}},
      {"mode 5's dim palette, red first", 320, 200, {4, 7, 3}, 0x05, {2, 3, 1}},
      {"two CGA palettes", 320, 200, {0, 2, 11}, 0x0D, {0, 2, 11}},
      {"a fifth colour", 320, 200, {0, 11, 13, 15, 1}, 0x0D, {0, 11, 13, 15, 1}},
      {"black and white", 640, 200, {0, 15}, 0x06, {0, 1}},
      {"black, white and red", 640, 200, {0, 15, 4}, 0x0E, {0, 15, 4}},
      {"640x350", 640, 350, {0, 15}, 0x10, {0, 15}},
  };
  for (const Case& c : cases) {
    const auto result = load_png(rgb_png(c.width, c.height, stripes(c.colours)), {});
    ASSERT_EQ(testing::loaded(result).mode, c.mode) << c.what;
    for (std::size_t stripe = 0; stripe < c.numbers.size(); ++stripe) {
      EXPECT_EQ(pixel(result, static_cast<std::uint32_t>(8 * stripe), 100), c.numbers[stripe])
          << c.what << ", stripe " << stripe;
    }
  }
}

TEST(PngSnapshot, WhereTheColoursCannotTellTheBiosPaletteDecidesWithANote) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> colours;  // standard colour numbers of the stripes
    SnapshotOptions options;
    std::vector<std::uint8_t> numbers;
    std::uint8_t mode;
    bool note;
  };
  const Case cases[] = {
      {"white only", {15}, {}, {3}, 0x04, true},
      {"light red only", {12}, {}, {0}, 0x04, true},
      {"light red only in mode 5", {12}, testing::with_mode(0x05), {2}, 0x05, true},
      {"black only", {0}, {}, {0}, 0x04, false},
      {"light red and light magenta", {12, 13}, {}, {0, 2}, 0x04, true},
      {"palette 1 on black", {0, 11, 13, 15}, {}, {0, 1, 2, 3}, 0x04, false},
  };
  for (const Case& c : cases) {
    const auto result = load_png(rgb_png(320, 200, stripes(c.colours)), c.options);
    ASSERT_EQ(testing::loaded(result).mode, c.mode) << c.what;
    for (std::size_t stripe = 0; stripe < c.numbers.size(); ++stripe) {
      EXPECT_EQ(pixel(result, static_cast<std::uint32_t>(8 * stripe), 0), c.numbers[stripe])
          << c.what << ", stripe " << stripe;
    }
    EXPECT_EQ(testing::loaded(result).notes.size(), c.note ? 1u : 0u) << c.what;
  }
}

TEST(PngSnapshot, AGivenModeDecidesTheColours) {
  const Bytes cga_looking = rgb_png(320, 200, stripes({0, 11, 13, 15}));
  const auto as_ega = load_png(cga_looking, testing::with_mode(0x8D));
  EXPECT_EQ(testing::loaded(as_ega).mode, 0x8D);
  EXPECT_EQ(pixel(as_ega, 24, 0), 15);

  const auto mono_ega = load_png(rgb_png(640, 350, stripes({0, 15})), testing::with_mode(0x0F));
  EXPECT_EQ(testing::loaded(mono_ega).mode, 0x0F);

  const auto as_cga = load_png(rgb_png(320, 200, stripes({0, 2, 11})), testing::with_mode(0x04));
  EXPECT_EQ(testing::error_kind(as_cga), SnapshotErrorKind::unmatched_colour);

  EXPECT_EQ(testing::error_kind(load_png(cga_looking, testing::with_mode(0x0E))),
            SnapshotErrorKind::conflicting_option);
  EXPECT_EQ(testing::error_kind(load_png(cga_looking, testing::with_mode(0x03))),
            SnapshotErrorKind::conflicting_option);
}

TEST(PngSnapshot, RefusesBrokenFilesAndOtherSizes) {
  const Bytes good = rgb_png(320, 200, stripes({0, 11}));
  Bytes huge = good;  // IHDR claims 100000x100000: refused before libpng allocates
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
  huge[20] = 0x00, huge[21] = 0x01, huge[22] = 0x86, huge[23] = 0xA0;
  Bytes corrupt = good;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  struct Case {
    const char* what;
    Bytes bytes;
    SnapshotOptions options;
    SnapshotErrorKind kind;
  };
  const Case cases[] = {
      {"not a PNG", testing::text_bytes("GIF89a and so on"), {}, SnapshotErrorKind::malformed},
      {"only a signature", Bytes(good.begin(), good.begin() + 8), {}, SnapshotErrorKind::truncated},
      {"800x600", rgb_png(800, 600, stripes({0})), {}, SnapshotErrorKind::unsupported_size},
      {"320x240", rgb_png(320, 240, stripes({0})), {}, SnapshotErrorKind::unsupported_size},
      {"claims 100000x100000", huge, {}, SnapshotErrorKind::unsupported_size},
      {"cut in half",
       Bytes(good.begin(), good.begin() + good.size() / 2),
       {},
       SnapshotErrorKind::malformed},
      {"corrupt data", corrupt, {}, SnapshotErrorKind::malformed},
      {"index beyond the palette",
       with_palette_cut_to(
           indexed_png(320, 200, emulator_palette(),
                       [](std::uint32_t x, std::uint32_t) { return x == 9 ? 7 : 1; }),
           4),
       {},
       SnapshotErrorKind::malformed},
      {"--mono", good, testing::with_mono(), SnapshotErrorKind::conflicting_option},
      {"--columns", good, testing::with_columns(40), SnapshotErrorKind::conflicting_option},
      {"another page", good, testing::with_page(1), SnapshotErrorKind::conflicting_option},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(testing::error_kind(load_png(c.bytes, c.options)), c.kind)
        << c.what << ": " << testing::error_reason(load_png(c.bytes, c.options));
  }
  const std::string reason = testing::error_reason(load_png(rgb_png(800, 600, stripes({0})), {}));
  EXPECT_NE(reason.find("800x600"), std::string::npos) << reason;
  EXPECT_NE(reason.find("320x200, 640x200, 640x350 or 640x480"), std::string::npos) << reason;
}

// QEMU's screendump of a 320x200 mode is 640x400, every pixel a 2x2 block, in the VGA's own
// palette values; it prints as the same screen saved at its own size, unless a mode of 640
// pixels is given.
TEST(PngSnapshot, A320x200ScreenShownDoubledIsTheScreen) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> colours;
    std::uint8_t mode;
  } cases[] = {{"mode 04h", {0, 11, 13, 15}, 0x04}, {"mode 0Dh", {0, 1, 4, 6, 14, 15}, 0x0D}};
  for (const auto& c : cases) {
    const auto number_at = [&](std::uint32_t x, std::uint32_t y) {
      return c.colours[(x / 3 + y / 5 + x * y) % c.colours.size()];
    };
    const auto own_size = load_png(
        rgb_png(320, 200,
                [&](std::uint32_t x, std::uint32_t y) { return six_bit_scaled(number_at(x, y)); }),
        {});
    const Bytes doubled = rgb_png(640, 400, [&](std::uint32_t x, std::uint32_t y) {
      return standard_colours[number_at(x / 2, y / 2)];
    });
    const auto screendump = load_png(doubled, {});
    EXPECT_EQ(testing::loaded(screendump).mode, c.mode) << c.what;
    EXPECT_EQ(graphics(screendump).pixels, graphics(own_size).pixels) << c.what;
    const auto& notes = testing::loaded(screendump).notes;
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const std::string& note) {
      return note.find("2x2 block") != std::string::npos;
    })) << c.what;
    EXPECT_EQ(graphics(load_png(doubled, testing::with_mode(0x0E))).width, 640) << c.what;
  }
}

// Mode 12h is 640x480 in the 16 colours; a 320x200 picture in other colours is mode 13h, each
// pixel the nearest of the 16 PC colours, or with --dither their mix.
TEST(PngSnapshot, VgaPicturesAreMode12hAnd13h) {
  const auto vga = load_png(rgb_png(640, 480, stripes({0, 9, 14})), {});
  EXPECT_EQ(testing::loaded(vga).mode, 0x12);
  EXPECT_EQ(pixel(vga, 8, 479), 9);

  const struct {
    Rgb colour;
    std::uint8_t nearest;
  } nearest[] = {
      {{0x20, 0x20, 0x20}, 0},  {{0x30, 0x30, 0x30}, 8},  {{0x90, 0x90, 0x90}, 7},
      {{0xE0, 0xE0, 0xE0}, 15}, {{0x00, 0x00, 0x90}, 1},  {{0xB0, 0x60, 0x10}, 6},
      {{0xF0, 0x40, 0x40}, 12}, {{0x40, 0xD0, 0xE0}, 11},
  };
  const auto photo_at = [&](std::uint32_t x, std::uint32_t y) {
    return y == 0 && x < std::size(nearest)
               ? nearest[x].colour
               : Rgb{static_cast<std::uint8_t>(x), 0x40, static_cast<std::uint8_t>(y)};
  };
  const Bytes photo = rgb_png(320, 200, photo_at);
  const auto shown = load_png(photo, {});
  EXPECT_EQ(testing::loaded(shown).mode, 0x13);
  for (std::size_t x = 0; x < std::size(nearest); ++x)
    EXPECT_EQ(pixel(shown, static_cast<std::uint32_t>(x), 0), nearest[x].nearest) << x;
  ASSERT_EQ(testing::loaded(shown).notes.size(), 1u);
  EXPECT_NE(testing::loaded(shown).notes[0].find("--dither"), std::string::npos);

  // Doubled both ways, as DOSBox may save mode 13h, it is the same screen.
  const Bytes doubled =
      rgb_png(640, 400, [&](std::uint32_t x, std::uint32_t y) { return photo_at(x / 2, y / 2); });
  EXPECT_EQ(graphics(load_png(doubled, {})).pixels, graphics(shown).pixels);
  // A 640x400 picture in many colours that is not doubled both ways is no screen that prints.
  const auto undoubled = load_png(
      rgb_png(640, 400, [&](std::uint32_t x, std::uint32_t y) { return photo_at(x, y / 2); }), {});
  EXPECT_EQ(testing::error_kind(undoubled), SnapshotErrorKind::unsupported_size);
  EXPECT_NE(testing::error_reason(undoubled).find("2x2 blocks"), std::string::npos);

  // A grey halfway between black and dark grey: the nearest is one of them everywhere; dithered,
  // about half the pixels are each.
  const Bytes grey = rgb_png(320, 200, [](std::uint32_t, std::uint32_t) {
    return Rgb{42, 42, 42};
  });
  const auto flat = graphics(load_png(grey, {})).pixels;
  EXPECT_EQ(std::count(flat.begin(), flat.end(), flat[0]), static_cast<long>(flat.size()));
  SnapshotOptions dither;
  dither.dither = true;
  const auto mixed = graphics(load_png(grey, dither)).pixels;
  const auto dark_grey = std::count(mixed.begin(), mixed.end(), 8);
  EXPECT_EQ(dark_grey + std::count(mixed.begin(), mixed.end(), 0), static_cast<long>(mixed.size()));
  EXPECT_GT(dark_grey, static_cast<long>(mixed.size() * 4 / 10));
  EXPECT_LT(dark_grey, static_cast<long>(mixed.size() * 6 / 10));
}

}  // namespace
}  // namespace huetrace::host
