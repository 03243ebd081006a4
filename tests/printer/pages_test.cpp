// Cutting the paper into pages, PNG files and other resolutions.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "tests/files/file_size_limit.h"
#include "tests/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

TEST(Pages, ThePaperIsCutAtThePageLength) {
  // Seven lines of 1/6 inch, then a column of dots: the column starts 210 dots down.
  const Bytes stream = cat({Bytes(7, lf), bit_image(39, {all_pins})});
  PageOptions one_inch;
  one_inch.page_length_inches = 1.0;
  const Printout pages = print(stream, one_inch);
  ASSERT_EQ(pages.pages.size(), 2u);
  for (const Page& page : pages.pages) {
    EXPECT_EQ(page.width, 8 * 180);
    EXPECT_EQ(page.height, 180);
  }
  EXPECT_TRUE(inked_rows(pages.pages[0], 0).empty());
  EXPECT_EQ(inked_rows(pages.pages[1], 0).front(), 210 - 180);

  const Page whole = strip(stream);
  EXPECT_EQ(whole.height, 210 + 24);
  EXPECT_EQ(inked_rows(whole, 0).front(), 210);
}

TEST(Pages, ANewPageStartsAtAFormFeed) {
  PageOptions two_inches;
  two_inches.page_length_inches = 2.0;
  const Printout printout = print(cat({bytes({lf, 0x0C}), bit_image(39, {all_pins})}), two_inches);
  ASSERT_EQ(printout.pages.size(), 2u);
  EXPECT_EQ(inked_rows(printout.pages[1], 0).front(), 0);
}

TEST(Pages, ANothingPrintedStreamIsOneBlankPage) {
  for (const Bytes& stream :
       {Bytes{}, bytes({esc, '@', 0x07, cr, esc, 'r', 8}), text("\x1Br\x08Hi")}) {
    const Printout printout = print(stream);
    EXPECT_TRUE(printout.blank);
    ASSERT_EQ(printout.pages.size(), 1u);
    EXPECT_EQ(printout.pages[0].height, 11 * 180);
    EXPECT_EQ(printout.pages[0].rgb, std::vector<std::uint8_t>(8 * 180 * 11 * 180 * 3, 255));
  }
  PageOptions wide;
  wide.wide_carriage = true;
  EXPECT_EQ(print({}, wide).pages[0].width, 2448);  // 13.6 inches
}

TEST(Pages, StreamFlagsSayWhatWentWrong) {
  const Printout cut_short = print(bytes({'A', esc, '*', 39, 2, 0, 0xFF}));
  EXPECT_TRUE(cut_short.truncated);
  EXPECT_FALSE(cut_short.blank);
  EXPECT_FALSE(cut_short.paper_ran_out);

  PageOptions short_paper;
  short_paper.paper_limit_inches = 2;
  const Printout too_long =
      print(cat({bytes({esc, '3', 255}), Bytes(3, lf), bit_image(39, {all_pins})}), short_paper);
  EXPECT_TRUE(too_long.paper_ran_out);
  EXPECT_TRUE(too_long.blank);
  EXPECT_FALSE(too_long.truncated);
  EXPECT_EQ(too_long.pages.size(), 1u);
}

TEST(Pages, OptionsOutOfRangeAreRefused) {
  for (double inches : {0.0, -1.0, 0.5, 101.0, std::nan("")}) {
    PageOptions options;
    options.page_length_inches = inches;
    EXPECT_THROW(print({}, options), std::invalid_argument) << inches;
  }
}

std::filesystem::path temporary_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "htview-test-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  if (made == nullptr) {
    throw std::runtime_error("no temporary folder");
  }
  return made;
}

TEST(Png, APageWrittenReadsBackPixelForPixel) {
  const Page page = strip(cat({bytes({esc, 'r', 2}), text("A\xDB"), bytes({esc, 'r', 5}),
                               bit_image(38, {all_pins, {0x0F, 0, 0xF0}})}));
  const std::filesystem::path folder = temporary_folder();
  const std::filesystem::path file = folder / "page.png";
  write_png(page, file);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  EXPECT_EQ(static_cast<int>(image.width), page.width);
  EXPECT_EQ(static_cast<int>(image.height), page.height);
  EXPECT_EQ(pixels, page.rgb);
  std::filesystem::remove_all(folder);
}

TEST(Png, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const Page page = strip(text("A"));
  try {
    write_png(page, "/no/such/folder/page.png");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "cannot write /no/such/folder/page.png: No such file or directory");
  }
}

// A disk that fills up on the last page: the first pages, which fitted, keep their old files too.
TEST(Png, PagesReplaceTheirFilesOnlyWhenEveryPageIsWritten) {
  Printout printout;
  printout.pages = {strip(text("A")), strip(text("B")), Page{400, 400, dots_per_inch, {}}};
  Bytes noise(400 * 400 * 3);
  std::mt19937 random(14);
  for (std::uint8_t& sample : noise)
    sample = static_cast<std::uint8_t>(random());
  printout.pages[2].rgb = noise;  // far beyond the limit below, however well PNG packs it
  const std::filesystem::path folder = temporary_folder();
  const std::vector<std::filesystem::path> files = page_files(folder / "out.png", 3);
  for (const auto& file : files)
    std::ofstream(file) << "old page";
  {
    huetrace::testing::FileSizeLimit full_disk(64 * 1024);
    EXPECT_THROW(write_pages(printout, files, dots_per_inch), std::runtime_error);
  }
  for (const auto& file : files) {
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old page") << file;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
  std::filesystem::remove_all(folder);
}

TEST(Scale, OtherResolutionsAverageOrRepeatDots) {
  // A black square of 2 x 2 dots at the top left, the rest of the strip white.
  const Page page = strip(cat({bit_image(39, {{0xC0, 0, 0}, {0xC0, 0, 0}}), bytes({lf})}));
  const Rgb black = page.pixel(0, 0);

  const Page half = scale_to_dpi(page, 90);
  EXPECT_EQ(half.width, page.width / 2);
  EXPECT_EQ(half.height, page.height / 2);
  EXPECT_EQ(half.dpi, 90);
  EXPECT_EQ(half.pixel(0, 0), black);
  EXPECT_EQ(half.pixel(1, 0), Rgb{});

  // A third of the resolution averages 3 x 3 dots, four of them black.
  const Page third = scale_to_dpi(page, 60);
  const auto mix = [](int dark) { return static_cast<std::uint8_t>((4 * dark + 5 * 255 + 4) / 9); };
  EXPECT_EQ(third.pixel(0, 0), (Rgb{mix(black.red), mix(black.green), mix(black.blue)}));

  // A strip of 200 inches at 720 dpi would take gigabytes: refused before any is taken.
  const Page long_strip{8 * 180, 200 * 180, 180, {}};
  EXPECT_THROW(scale_to_dpi(long_strip, 720), std::length_error);

  const Page twice = scale_to_dpi(page, 360);
  EXPECT_EQ(twice.width, page.width * 2);
  EXPECT_EQ(inked_columns(twice, 3, 0, 10), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(inked_columns(twice, 4, 0, 10).empty());
}

}  // namespace
}  // namespace huetrace::printer::testing
