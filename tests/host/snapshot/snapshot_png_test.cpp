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
  return encode_png(picture);
}

Bytes indexed_png(std::uint32_t width, std::uint32_t height, std::vector<Rgb> palette,
                  const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& index_at) {
  PngPicture picture{width, height, std::move(palette), {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x)
      picture.samples.push_back(index_at(x, y));
  }
  return encode_png(picture);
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

TEST(PngSnapshot, IndexedEgaPictureGivesItsIndicesAsColourNumbers) {
  std::vector<Rgb> palette = emulator_palette();
  palette[1] = {0xFF, 0x80, 0x00};  // a reprogrammed palette: the index is still the colour
  const auto index_at = [](std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>((x / 40 + y / 22) % 16);
  };
  const auto result = load_png(indexed_png(640, 350, palette, index_at), {});
  EXPECT_EQ(testing::loaded(result).mode, 0x10);
  const GraphicsScreen& screen = graphics(result);
  ASSERT_EQ(screen.pixels.size(), 640u * 350);
  for (std::uint32_t y = 0; y < 350; y += 7) {
    for (std::uint32_t x = 0; x < 640; x += 5)
      ASSERT_EQ(pixel(result, x, y), index_at(x, y));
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
      {"mode 5's palette", 320, 200, {0, 11, 12, 15}, 0x04, {0, 1, 2, 3}},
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
  EXPECT_NE(reason.find("320x200, 640x200 or 640x350"), std::string::npos) << reason;
}

}  // namespace
}  // namespace huetrace::host
