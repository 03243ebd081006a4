// SPDX-License-Identifier: MIT
// Screens from DOSBox 0.74. The screenshots it saved (Ctrl+F5) on its SVGA, CGA and EGA machines
// are of screens a small DOS program drew through the BIOS (int 10h, function 0Ch): colour number
// (x / 16 + y / 8 + 1 on every pixel whose x and y are multiples of 8) of as many bits as the
// mode has. svga_0d_reordered.png and svga_0d_rgb.png are svga_0d.png as ImageMagick re-saved it,
// with its palette in another order and as RGB. art_screen.bin is the text display memory after
// DOSBox's console wrote art.ans (up to its end-of-file mark) to the screen. On its EGA machine:
// ega_text.png, ega_text_full.png (every character in every attribute) and ega_text_program.png
// (a program's screen of boxes, shades and dialogs that DOSBox's console wrote) are text screens;
// ega_10_bands.png is mode 10h in bands of 40x16-pixel blocks, colour (x / 40 + y / 16) mod 16.
// qemu_04.png, qemu_0d.png and qemu_13.png are QEMU's screendumps (640x400, every pixel a 2x2
// block) of the modes a small program drew on FreeDOS through the BIOS: colour number
// (x / 4 + y) xor (y / 16), of as many bits as the mode has.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

using testing::Bytes;

Bytes capture(const std::string& name) {
  std::ifstream file(std::string(HUETRACE_DOSBOX_CAPTURES_PATH) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The colour number the program drew at a pixel of the screen (not of the picture: DOSBox saves
// the 200-line modes of 640 pixels with every row twice).
std::uint8_t drawn(std::uint32_t x, std::uint32_t y, std::uint8_t mask) {
  const bool dot = x % 8 == 0 && y % 8 == 0;
  return static_cast<std::uint8_t>((x / 16 + y / 8 + (dot ? 1 : 0)) & mask);
}

TEST(DosboxScreens, EveryPrintedModeGivesTheColourNumbersOnTheScreen) {
  struct Case {
    const char* file;
    SnapshotOptions options;
    std::uint8_t mode;
    std::uint16_t width, height;
    std::uint8_t mask;  // the colour bits the mode shows
  };
  const Case cases[] = {
      {"svga_04.png", {}, 0x04, 320, 200, 3},
      // A VGA shows mode 05h in mode 04h's colours: only --mode can tell.
      {"svga_05.png", {}, 0x04, 320, 200, 3},
      {"svga_05.png", testing::with_mode(0x05), 0x05, 320, 200, 3},
      {"svga_06.png", {}, 0x06, 640, 200, 1},
      {"svga_0d.png", {}, 0x0D, 320, 200, 15},
      {"svga_0d_reordered.png", {}, 0x0D, 320, 200, 15},
      {"svga_0d_rgb.png", {}, 0x0D, 320, 200, 15},
      {"svga_0e.png", {}, 0x0E, 640, 200, 15},
      // Planes 0 and 2 only: 1 video, 4 and 5 intensified (the picture shows 4 so).
      {"svga_0f.png", testing::with_mode(0x0F), 0x0F, 640, 350, 5},
      {"svga_10.png", {}, 0x10, 640, 350, 15},
      {"cga_04_palette0.png", {}, 0x04, 320, 200, 3},
      {"cga_05.png", {}, 0x05, 320, 200, 3},
      // Colour 6 in dark yellow.
      {"ega_10.png", {}, 0x10, 640, 350, 15},
  };
  for (const Case& c : cases) {
    const auto result = load_png(capture(c.file), c.options);
    ASSERT_EQ(testing::error_kind(result), std::nullopt)
        << c.file << ": " << testing::error_reason(result);
    const ScreenSnapshot& snapshot = testing::loaded(result);
    EXPECT_EQ(snapshot.mode, c.mode) << c.file;
    EXPECT_TRUE(snapshot.notes.empty()) << c.file << ": " << snapshot.notes.front();
    const auto& screen = std::get<GraphicsScreen>(snapshot.screen);
    ASSERT_EQ(screen.width, c.width) << c.file;
    ASSERT_EQ(screen.height, c.height) << c.file;
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint8_t number = drawn(x, y, c.mask);
        const std::uint8_t shown = c.mode == 0x0F && number == 4 ? 5 : number;
        ASSERT_EQ(screen.pixels[std::size_t{y} * c.width + x], shown)
            << c.file << " at " << x << ", " << y;
      }
    }
  }
}

TEST(QemuScreens, AScreendumpOfA320x200ModeIsTheScreen) {
  const struct {
    const char* file;
    std::uint8_t mode;
    std::uint8_t mask;
  } cases[] = {{"qemu_04.png", 0x04, 3}, {"qemu_0d.png", 0x0D, 15}, {"qemu_13.png", 0x13, 0xFF}};
  for (const auto& c : cases) {
    const auto result = load_png(capture(c.file), {});
    ASSERT_EQ(testing::error_kind(result), std::nullopt)
        << c.file << ": " << testing::error_reason(result);
    EXPECT_EQ(testing::loaded(result).mode, c.mode) << c.file;
    const auto& screen = std::get<GraphicsScreen>(testing::loaded(result).screen);
    ASSERT_EQ(screen.width, 320) << c.file;
    ASSERT_EQ(screen.height, 200) << c.file;
    if (c.mode == 0x13)
      continue;  // shown in the VGA's 256 colours, printed in the nearest of the 16
    for (std::uint32_t y = 0; y < 200; ++y) {
      for (std::uint32_t x = 0; x < 320; ++x) {
        const auto drawn_here = static_cast<std::uint8_t>(((x / 4 + y) ^ (y / 16)) & c.mask);
        ASSERT_EQ(screen.pixels[std::size_t{y} * 320 + x], drawn_here)
            << c.file << " at " << x << ", " << y;
      }
    }
  }
}

TEST(DosboxScreens, AMonochromeLookingPictureIsMode10hWithANoteNamingMode0Fh) {
  const auto unnamed = load_png(capture("svga_0f.png"), {});
  ASSERT_EQ(testing::error_kind(unnamed), std::nullopt) << testing::error_reason(unnamed);
  EXPECT_EQ(testing::loaded(unnamed).mode, 0x10);
  ASSERT_EQ(testing::loaded(unnamed).notes.size(), 1u);
  EXPECT_NE(testing::loaded(unnamed).notes[0].find("--mode 0x0F"), std::string::npos);
}

TEST(DosboxScreens, AnsiArtIsTheScreenDosShowsOfIt) {
  const auto art = load_ansi(capture("art.ans"), {});
  ASSERT_EQ(testing::error_kind(art), std::nullopt) << testing::error_reason(art);
  const Bytes& cells = testing::text_memory(art);
  const Bytes screen = capture("art_screen.bin");
  ASSERT_EQ(cells.size(), screen.size());
  for (std::size_t cell = 0; cell < screen.size() / 2; ++cell) {
    ASSERT_EQ(cells[2 * cell], screen[2 * cell]) << "row " << cell / 80 << ", column " << cell % 80;
    ASSERT_EQ(cells[2 * cell + 1], screen[2 * cell + 1])
        << "attribute at row " << cell / 80 << ", column " << cell % 80;
  }
}

TEST(DosboxScreens, TextScreensScreenshotsDoNotPrintAsText) {
  // DOSBox's VGA saves a text screen as 640x400 without doubled rows: refused.
  const auto vga = load_png(capture("svga_text.png"), {});
  EXPECT_EQ(testing::error_kind(vga), SnapshotErrorKind::unsupported_size);
  EXPECT_NE(testing::error_reason(vga).find(".bin, .xb, .vcsa or .ans"), std::string::npos);
  // An EGA's is the size of mode 10h: refused as a text mode.
  const auto as_text = load_png(capture("ega_text.png"), testing::with_mode(0x03));
  EXPECT_EQ(testing::error_kind(as_text), SnapshotErrorKind::conflicting_option);
  EXPECT_NE(testing::error_reason(as_text).find("cannot be printed as text"), std::string::npos);
}

TEST(DosboxScreens, EgaTextScreensScreenshotsPrintAsGraphicsWithANoteAndGraphicsWithout) {
  struct Case {
    const char* file;
    bool noted;
  };
  const Case cases[] = {
      {"ega_text.png", true},
      {"ega_text_full.png", true},
      {"ega_text_program.png", true},
      // Two colours at most in every 8x14 cell, as on a text screen.
      {"ega_10_bands.png", false},
      {"ega_10.png", false},
      {"svga_10.png", false},
  };
  for (const Case& c : cases) {
    const auto result = load_png(capture(c.file), {});
    ASSERT_EQ(testing::error_kind(result), std::nullopt) << c.file;
    const auto& notes = testing::loaded(result).notes;
    if (c.noted) {
      ASSERT_EQ(notes.size(), 1u) << c.file;
      EXPECT_NE(notes[0].find("EGA text screen"), std::string::npos) << c.file;
      EXPECT_NE(notes[0].find(".bin, .xb, .vcsa or .ans"), std::string::npos) << c.file;
    } else {
      EXPECT_TRUE(notes.empty()) << c.file << ": " << notes.front();
    }
  }
}

}  // namespace
}  // namespace huetrace::host
