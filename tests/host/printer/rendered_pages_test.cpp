// SPDX-License-Identifier: MIT
// Pages pixel for pixel as the renderer made them when these cases were recorded: real dumps of
// the sample screens and a stream of every kind of head movement, ink over ink and cuts across
// bands. Each case's pages are kept as a 64-bit FNV-1a digest of their sizes and RGB pixels, so a
// dot moved or a colour changed anywhere shows. Nothing here needs the font: the dumps are made
// without their header and closing line, and the text is drawn characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "host/printer/private/glyphs.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_print.h"
#include "pc/common/settings/settings_block.h"
#include "tests/host/printer/printout_test_support.h"
#include "tests/pc/ht/dump/dump_machine.h"

namespace huetrace::printer::testing {
namespace {

Bytes dump_of_sample(const std::string& file, SettingsBlock settings) {
  settings.set(option::no_header);
  const auto snapshot =
      host::load_snapshot_file(std::string(HUETRACE_SAMPLES_PATH) + "/" + file, {});
  EXPECT_TRUE(snapshot) << file;
  RecordingPrinter sink;
  host::print_snapshot(*snapshot, settings, sink, ClockKind::virtual_time);
  return sink.bytes;
}

SettingsBlock with(std::uint8_t magnify, std::uint8_t options = 0) {
  SettingsBlock block = builtin_block;
  block.magnify = magnify;
  block.options = static_cast<std::uint8_t>(block.options | options);
  return block;
}

// Bit images of every density in every ink, each over the inks before it, bands that overlap
// (ESC J less than a band) and run past the right margin, skips in both qualities, overstruck
// drawn characters, and line spacings that put bands across any page cut.
Bytes every_head_move() {
  std::uint32_t noise = 2024;
  const auto next_byte = [&] {
    noise = noise * 1103515245 + 12345;
    return static_cast<std::uint8_t>(noise >> 16);
  };
  Bytes stream;
  const int densities[] = {0, 1, 2, 3, 4, 6, 32, 33, 38, 39, 40};
  for (const int density : densities) {
    const int bytes_per_column = density >= 32 ? 3 : 1;
    for (int ink = 0; ink < 7; ++ink) {
      const int columns = 150 + 40 * ink;
      stream = cat({stream, bytes({cr, esc, 'x', ink % 2, esc, '\\', 7 * ink, 0, esc, 'r', ink, esc,
                                   '*', density, columns % 256, columns / 256})});
      for (int byte = 0; byte < columns * bytes_per_column; ++byte)
        stream.push_back(static_cast<std::uint8_t>(next_byte() & next_byte()));
    }
    // Near the right margin, an image that runs past it.
    stream = cat({stream, bytes({cr, esc, 'x', 1, esc, '\\', 0x40, 0x05, esc, 'r', density % 7, esc,
                                 '*', density, 200, 0})});
    for (int byte = 0; byte < 200 * bytes_per_column; ++byte)
      stream.push_back(next_byte());
    stream = cat({stream, bytes({cr, esc, 'J', 10 + density % 13})});
  }
  stream = cat({stream, bytes({esc, '3', 17, esc, 'r', 2}), text("\xDB\xB0\xB1\xB2\b\xB2\xC5\r\n"),
                bytes({esc, 'r', 5}), text("\xCD\xCD\xBA\xDC\xDF\r"), bytes({esc, 'r', 1}),
                text(" \xDB\xDB\xB1\r\n\x0C"), bytes({esc, 'r', 3})});
  for (int line = 0; line < 40; ++line) {
    stream = cat({stream, bytes({esc, '*', 39, 120, 0})});
    for (int byte = 0; byte < 120 * 3; ++byte)
      stream.push_back(next_byte());
    stream = cat({stream, bytes({cr, esc, 'r', line % 7, esc, '3', 19 + line % 9, lf})});
  }
  return stream;
}

std::string digest_of(const std::vector<Page>& pages) {
  std::uint64_t digest = 14695981039346656037ull;
  const auto add = [&](std::uint8_t byte) { digest = (digest ^ byte) * 1099511628211ull; };
  for (const Page& page : pages) {
    for (const int size : {page.width, page.height}) {
      for (int shift = 0; shift < 32; shift += 8)
        add(static_cast<std::uint8_t>(size >> shift));
    }
    for (const std::uint8_t byte : page.rgb())
      add(byte);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
  return text;
}

// A page's palette holds the colours it shows, each once, and no other.
void expect_palette_of_its_own_colours(const Page& page, const std::string& what) {
  const std::set<std::uint16_t> shown(page.pixels.begin(), page.pixels.end());
  std::set<std::uint32_t> colours;
  for (const Rgb colour : page.palette)
    colours.insert(static_cast<std::uint32_t>(colour.red << 16 | colour.green << 8 | colour.blue));
  EXPECT_EQ(shown.size(), page.palette.size()) << what;
  EXPECT_EQ(colours.size(), page.palette.size()) << what;
}

TEST(RenderedPages, AreThePagesRecordedPixelForPixel) {
  PageOptions strip;
  strip.page_length_inches.reset();
  PageOptions short_pages;
  short_pages.page_length_inches = 1.3;  // 234 rows: no whole number of bands
  PageOptions wide;
  wide.wide_carriage = true;
  struct Case {
    const char* what;
    Bytes stream;
    PageOptions options;
    std::size_t pages;
    const char* digest;
  };
  const Case cases[] = {
      {"EGA 640x350, x2", dump_of_sample("ega640x350.png", with(2)), {}, 1, "cfce782b40f99f6b"},
      {"EGA 640x350, x4 (landscape)",
       dump_of_sample("ega640x350.png", with(4)),
       {},
       2,
       "4ee1f52e75c25bad"},
      {"EGA 640x350, x2 on pages of 1.3 inches", dump_of_sample("ega640x350.png", with(2)),
       short_pages, 4, "c32a758ac6f8957d"},
      {"CGA 320x200, x3, half density",
       dump_of_sample("cga320x200.png", with(3, option::half_density)),
       {},
       1,
       "c105828028cd453b"},
      {"CGA 640x200, x1, wide printer",
       dump_of_sample("cga640x200.png", with(1, option::wide_printer)), wide, 1,
       "27a7ce917008f3b1"},
      {"EGA 320x200, x6, inverted",
       dump_of_sample("ega320x200.png", with(6, option::bw_invert)),
       {},
       1,
       "714d0a6d944e708b"},
      {"every head move, one strip", every_head_move(), strip, 1, "4d092f54db057a93"},
      {"every head move, pages of 1.3 inches", every_head_move(), short_pages, 5,
       "a4e9722b2bb9bc84"},
  };
  for (const Case& c : cases) {
    const Printout printout = render_stream(c.stream, c.options).value();
    EXPECT_EQ(printout.pages.size(), c.pages) << c.what;
    EXPECT_EQ(digest_of(printout.pages), c.digest)
        << c.what << ", " << printout.pages.size() << " pages";
  }
}

// Colours the paper made that a page no longer shows: one inked over everywhere, white under a
// page printed all over, one printed only below the cut.
TEST(RenderedPages, APageHasNoneOfTheColoursItNoLongerShows) {
  const Bytes yellow_dot = cat({bytes({esc, 'r', 4}), bit_image(39, {{0x80, 0, 0}})});
  const Bytes cyan_dot = cat({bytes({cr, esc, 'r', 2}), bit_image(39, {{0x80, 0, 0}})});
  const Page green = strip(cat({yellow_dot, cyan_dot}));
  EXPECT_EQ(green.palette.size(), 2u);
  EXPECT_NE(green.pixel(0, 0), strip(yellow_dot).pixel(0, 0));
  expect_palette_of_its_own_colours(green, "yellow under cyan");

  const Page black = strip(bit_image(39, std::vector(8 * 180, all_pins)));
  EXPECT_EQ(black.palette.size(), 1u);
  expect_palette_of_its_own_colours(black, "printed all over");

  // A yellow band across the cut of one-inch pages, and a magenta dot of its lowest pin below it.
  PageOptions one_inch;
  one_inch.page_length_inches = 1.0;
  const Printout cut =
      print(cat({bytes({esc, 'J', 170, esc, 'r', 4}), bit_image(39, {all_pins}),
                 bytes({cr, esc, 'r', 1, esc, '\\', 4, 0}), bit_image(39, {{0, 0, 0x01}})}),
            one_inch);
  ASSERT_EQ(cut.pages.size(), 2u);
  EXPECT_EQ(cut.pages[0].palette.size(), 2u) << "the magenta dot is below the cut";
  EXPECT_EQ(cut.pages[1].palette.size(), 3u);
  EXPECT_EQ(cut.pages[1].pixel(0, 0), cut.pages[0].pixel(0, 179));
  EXPECT_TRUE(inked(cut.pages[1], 6, 13)) << "4/120 inch from the margin, 193 rows down";
  for (const Page& page : cut.pages)
    expect_palette_of_its_own_colours(page, "across the cut");
}

// Letters come from the font: each prints exactly the dots of its glyph, in its cell.
// In letter quality, as HT prints its text; draft has coarser dots of its own.
TEST(RenderedPages, ALetterPrintsTheDotsOfItsGlyph) {
  const std::string letters = "Ag@\x9B";
  const Page page = strip(cat({bytes({esc, 'x', 1, esc, 'k', 1}), text(letters)}));
  for (std::size_t cell = 0; cell < letters.size(); ++cell) {
    const CellMask& glyph =
        Typeface::of_face(sans_serif_face).glyph(static_cast<std::uint8_t>(letters[cell])).dots;
    for (int y = 0; y < cell_height; ++y) {
      for (int x = 0; x < cell_width; ++x) {
        const bool dot = (glyph[y] >> x & 1u) != 0;
        ASSERT_EQ(inked(page, static_cast<int>(cell) * cell_width + x, y), dot)
            << "cell " << cell << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace huetrace::printer::testing
