// SPDX-License-Identifier: MIT
// A printout as one PDF, read back by poppler's tools as a viewer would read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/host/files/file_size_limit.h"
#include "tests/host/printer/png_picture.h"
#include "tests/host/printer/printout_test_support.h"
#include "tests/host/test_folder.h"

namespace huetrace::printer::testing {
namespace {

bool have_poppler() {
  return std::system("command -v pdfinfo >/dev/null && command -v pdftoppm >/dev/null") == 0;
}

std::string output_of(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(("timeout 20 " + command).c_str(), "r")) {
    char buffer[512];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
      out.append(buffer, got);
    ::pclose(pipe);
  }
  return out;
}

// The value of one "Name: value" line of pdfinfo.
std::string info_line(const std::string& info, const std::string& name) {
  const std::size_t at = info.find(name + ":");
  if (at == std::string::npos)
    return "";
  const std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(from, info.find('\n', from) - from);
}

// Page `number` of the PDF as poppler draws it at `dpi`.
huetrace::testing::PngPicture rendered_page(const std::string& pdf, int number,
                                            const std::string& png, int dpi = dots_per_inch) {
  const std::string n = std::to_string(number);
  EXPECT_EQ(std::system(("timeout 20 pdftoppm -r " + std::to_string(dpi) + " -png -singlefile -f " +
                         n + " -l " + n + " " + pdf + " " + png.substr(0, png.size() - 4))
                            .c_str()),
            0);
  return huetrace::testing::read_png_picture(png);
}

// Two 3-inch pages: a block of 6 x 6 dots in each of the seven inks along the top of the first,
// one in black on the second. At the printer's 180 dpi, poppler draws each dot as one pixel.
TEST(Pdf, HoldsEveryPageAtThePapersSizeWithItsInks) {
  if (!have_poppler())
    GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
  const auto block = bit_image(39, std::vector(6, std::array<std::uint8_t, 3>{0xFC, 0, 0}));
  Bytes stream;
  for (int ink = 0; ink <= 6; ++ink)
    stream = cat({stream, bytes({esc, 'r', ink}), block, bytes({esc, '\\', 24, 0})});
  stream = cat({stream, bytes({0x0C, esc, 'r', 0}), block});
  PageOptions three_inches;
  three_inches.page_length_inches = 3.0;
  const Printout printout = print(stream, three_inches);
  ASSERT_EQ(printout.pages.size(), 2u);

  huetrace::testing::TestFolder folder;
  const std::string pdf = folder.path("printout.pdf");
  ASSERT_TRUE(write_printout(printout, pdf, dots_per_inch, {"colour80.prn", "htview test"}));
  const std::string info = output_of("pdfinfo " + pdf);
  EXPECT_EQ(info_line(info, "Pages"), "2") << info;
  EXPECT_EQ(info_line(info, "Page size"), "612 x 216 pts") << "8.5 x 3 inches";
  EXPECT_EQ(info_line(info, "Title"), "colour80.prn");
  EXPECT_EQ(info_line(info, "Creator"), "htview test");

  // The 8 printable inches lie in the middle of the 8.5: a quarter inch, 45 dots, either side.
  constexpr int margin = 45;
  const auto first = rendered_page(pdf, 1, folder.path("first.png"));
  ASSERT_EQ(first.width, 8 * 180 + 2 * margin);
  ASSERT_EQ(first.height, 3 * 180);
  for (int ink = 0; ink <= 6; ++ink) {
    const int x = ink * (6 + 36) + 2;  // in its block, after the blocks and skips of 24/120 inch
    ASSERT_NE(printout.pages[0].pixel(x, 2), Rgb{}) << "ink " << ink;
    EXPECT_EQ(first.pixel(margin + x, 2), printout.pages[0].pixel(x, 2)) << "ink " << ink;
  }
  EXPECT_EQ(first.pixel(margin - 1, 2), Rgb{}) << "nothing prints on the sprocket strip";
  EXPECT_EQ(first.pixel(margin + 2, 8), Rgb{});
  const auto second = rendered_page(pdf, 2, folder.path("second.png"));
  EXPECT_EQ(second.pixel(margin + 2, 2), printout.pages[0].pixel(2, 2));

  // A wide carriage prints on 14.9-inch paper; one continuous strip is one page as long as it.
  PageOptions wide_strip;
  wide_strip.wide_carriage = true;
  wide_strip.page_length_inches.reset();
  ASSERT_TRUE(write_printout(print(cat({Bytes(11, lf), block}), wide_strip), pdf, 90,
                             {"strip", "htview test"}));
  const std::string wide_info = output_of("pdfinfo " + pdf);
  EXPECT_EQ(info_line(wide_info, "Pages"), "1") << wide_info;
  EXPECT_EQ(info_line(wide_info, "Page size"), "1072.8 x 134.4 pts")
      << "14.9 x (330 + 6) / 180 inches";
}

// Every pixel of a page as poppler draws the PDF at the PDF's resolution is the pixel of the PNG
// page at that resolution, and the sprocket strips either side are blank paper.
void expect_drawn_as_png_page(const huetrace::testing::PngPicture& drawn, const Page& png_page,
                              int margin) {
  ASSERT_EQ(drawn.width, png_page.width + 2 * margin);
  ASSERT_EQ(drawn.height, png_page.height);
  int wrong = 0;
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      const int on_page = x - margin;
      const Rgb expected =
          on_page >= 0 && on_page < png_page.width ? png_page.pixel(on_page, y) : Rgb{};
      if (drawn.pixel(x, y) != expected && wrong++ < 5) {
        const Rgb got = drawn.pixel(x, y);
        ADD_FAILURE() << "at " << x << "," << y << ": " << int{got.red} << " " << int{got.green}
                      << " " << int{got.blue} << " instead of " << int{expected.red} << " "
                      << int{expected.green} << " " << int{expected.blue};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Two one-inch pages: on the first, the seven inks printed over each other in changing patterns
// make many colours, with their edges at every pixel offset; the second holds one small block
// only, where the first page's colours must not show through.
TEST(Pdf, PagesDrawnAtTheirResolutionAreThePngPages) {
  if (!have_poppler())
    GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
  std::uint32_t seed = 1;
  const auto next_byte = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  Bytes stream;
  for (int ink = 0; ink <= 6; ++ink) {
    std::vector<std::array<std::uint8_t, 3>> columns(300);
    for (auto& column : columns)
      column = {next_byte(), next_byte(), next_byte()};
    stream = cat({stream, bytes({esc, 'r', ink, esc, '$', ink * 20, 0}), bit_image(39, columns),
                  bytes({'\r'})});
  }
  stream = cat({stream, bytes({esc, 'r', 4}), text("\n\nTeXt 123"), bytes({0x0C, esc, 'r', 1}),
                bit_image(39, std::vector(3, std::array<std::uint8_t, 3>{0x81, 0, 0x18}))});
  PageOptions one_inch;
  one_inch.page_length_inches = 1.0;
  const Printout printout = print(stream, one_inch);
  ASSERT_EQ(printout.pages.size(), 2u);
  ASSERT_GE(printout.pages[0].palette.size(), 16u) << "a page of many colours";

  huetrace::testing::TestFolder folder;
  const std::string pdf = folder.path("printout.pdf");
  for (const int dpi : {dots_per_inch, 720}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    ASSERT_TRUE(write_printout(printout, pdf, dpi, {"colours", "test"}));
    for (int page = 0; page < 2; ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      expect_drawn_as_png_page(rendered_page(pdf, page + 1, folder.path("page.png"), dpi),
                               scale_to_dpi(printout.pages[page], dpi).value(), dpi / 4);
    }
  }
}

// A disk that fills up on the way keeps the old file, and no temporary is left.
TEST(Pdf, IsWrittenWholeOrNotAtAll) {
  huetrace::testing::TestFolder folder;
  const std::string pdf = folder.write("kept.pdf", text("old"));
  Printout printout = print(text("A"));
  printout.pages.resize(20, printout.pages[0]);
  {
    huetrace::testing::FileSizeLimit full_disk(16 * 1024);
    const auto written = write_printout(printout, pdf, dots_per_inch, {"kept", "test"});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, PrintoutErrorKind::unwritable);
  }
  EXPECT_EQ(huetrace::testing::TestFolder::read(pdf), text("old"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), {}), 1);
  // A strip taller than the pictures cairo makes (32767 pixels) is refused with the reason.
  Printout strip;
  strip.pages = {Page{10, 8200, dots_per_inch, {Rgb{}}, std::vector<std::uint16_t>(10 * 8200)}};
  const auto too_tall = write_printout(strip, pdf, 720, {"strip", "test"});
  ASSERT_FALSE(too_tall);
  EXPECT_EQ(too_tall.error().kind, PrintoutErrorKind::too_large);
  EXPECT_EQ(huetrace::testing::TestFolder::read(pdf), text("old"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), {}), 1);
  const auto nowhere =
      write_printout(printout, folder.path("no/such/folder/x.pdf"), dots_per_inch, {"x", "test"});
  ASSERT_FALSE(nowhere);
  EXPECT_NE(nowhere.error().message.find("no/such/folder/x.pdf"), std::string::npos)
      << nowhere.error().message;
}

}  // namespace
}  // namespace huetrace::printer::testing
