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

// Page `number` of the PDF as poppler draws it at 180 dpi.
huetrace::testing::PngPicture rendered_page(const std::string& pdf, int number,
                                            const std::string& png) {
  const std::string n = std::to_string(number);
  EXPECT_EQ(std::system(("timeout 20 pdftoppm -r 180 -png -singlefile -f " + n + " -l " + n + " " +
                         pdf + " " + png.substr(0, png.size() - 4))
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
