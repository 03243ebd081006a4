// SPDX-License-Identifier: MIT
// Cutting the paper into pages, PNG files and other resolutions.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "tests/host/files/file_size_limit.h"
#include "tests/host/printer/png_picture.h"
#include "tests/host/printer/printout_test_support.h"
#include "tests/host/test_folder.h"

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
  for (const Bytes& stream : {Bytes{}, bytes({esc, '@', 0x07, cr, esc, 'r', 8})}) {
    const Printout printout = print(stream);
    EXPECT_TRUE(printout.blank);
    ASSERT_EQ(printout.pages.size(), 1u);
    EXPECT_EQ(printout.pages[0].height, 11 * 180);
    EXPECT_EQ(printout.pages[0].rgb(), std::vector<std::uint8_t>(8 * 180 * 11 * 180 * 3, 255));
  }
  PageOptions wide;
  wide.wide_carriage = true;
  EXPECT_EQ(print({}, wide).pages[0].width, 2448);  // 13.6 inches
}

TEST(Pages, StreamFlagsSayWhatWentWrong) {
  const Printout cut_short = print(bytes({'A', esc, '*', 39, 2, 0, 0xFF}));
  EXPECT_TRUE(cut_short.truncated);
  EXPECT_FALSE(cut_short.blank);
}

// Pages are torn off as the paper feeds past them: stacked, they are the strip, pixel for pixel,
// lines across the cuts included.
TEST(Pages, TornOffPagesAreTheStripCut) {
  Bytes stream;
  for (int line = 0; line < 150; ++line) {
    stream = cat(
        {stream, bytes({esc, 'r', line % 7}), text("line " + std::to_string(line)),
         bytes({esc, '\\', 60, 0}),
         bit_image(39, std::vector(line % 40 + 1, std::array<std::uint8_t, 3>{0xF0, 0xFF, 0x0F})),
         bytes({cr, lf})});
  }
  PageOptions odd_pages;
  odd_pages.page_length_inches = 1.3;  // 234 rows: no whole number of lines
  const Printout printout = print(stream, odd_pages);
  const Page whole = strip(stream);
  ASSERT_EQ(whole.height, 150 * 30);
  ASSERT_EQ(printout.pages.size(), 20u);  // 4500 rows
  // The strip's pixels, and white paper below them to the end of the last page.
  std::vector<std::uint8_t> paper = whole.rgb();
  const std::size_t page_bytes = std::size_t{234} * whole.width * 3;
  paper.resize(page_bytes * printout.pages.size(), 255);
  for (std::size_t index = 0; index < printout.pages.size(); ++index) {
    const auto from = paper.begin() + static_cast<std::ptrdiff_t>(index * page_bytes);
    EXPECT_TRUE(printout.pages[index].rgb() ==
                std::vector(from, from + static_cast<std::ptrdiff_t>(page_bytes)))
        << "page " << index + 1;
  }
}

// One continuous strip, a single picture, has a length limit, and a stream that feeds or prints
// beyond it is refused rather than cut; pages have none.
TEST(Pages, OnlyTheContinuousStripHasALengthLimit) {
  const Bytes past_by_feeding =
      cat({bit_image(39, {all_pins}), bytes({esc, '3', 255}), Bytes(3, lf), bytes({esc, 'J', 1})});
  const Bytes past_by_printing = cat(
      {bytes({esc, '3', 255}), Bytes(2, lf), bytes({esc, 'J', 200}), bit_image(39, {all_pins})});
  const Bytes up_to_it = cat(
      {bytes({esc, '3', 255}), Bytes(2, lf), bytes({esc, 'J', 186}), bit_image(39, {all_pins})});
  PageOptions short_strip;
  short_strip.page_length_inches.reset();
  short_strip.strip_limit_inches = 4;  // 720 rows
  for (const Bytes& stream : {past_by_feeding, past_by_printing}) {
    EXPECT_EQ(render_stream(stream, short_strip),
              host::Unexpected(PrintoutError{PrintoutErrorKind::strip_too_long,
                                             "the printout feeds more than 4 inches of paper, the "
                                             "most one continuous picture holds"}));
    PageOptions pages = short_strip;
    pages.page_length_inches = 1.0;
    EXPECT_EQ(print(stream, pages).pages.size(), 5u);
  }
  // 2 * 255/180 + 186/180 inches down, a column of 24 dots ends on the limit's last row.
  EXPECT_EQ(inked_rows(print(up_to_it, short_strip).pages.at(0), 0).back(), 719);
}

// Pages are limited in number: a stream that reaches a page past the limit, by form feeds, line
// feeds or a dot printed, is refused once the pages up to the limit are handed over, and no
// further page is; as many pages as the limit are a printout. The strip is one page whatever the
// limit.
TEST(Pages, APrintoutPastThePageLimitIsRefused) {
  struct Counter : PageReceiver {
    PrintoutResult<host::Done> take(Page) override {
      ++pages;
      return host::Done{};
    }
    std::size_t pages = 0;
  };
  PageOptions three_pages;
  three_pages.page_length_inches = 1.0;
  three_pages.page_limit = 3;
  const Bytes form_feeds(3, 0x0C);
  Counter up_to_the_limit;
  EXPECT_TRUE(render_stream(form_feeds, three_pages, up_to_the_limit));
  EXPECT_EQ(up_to_the_limit.pages, 3u);
  for (const Bytes& stream : {Bytes(4, 0x0C), Bytes(19, lf), cat({form_feeds, text("X")})}) {
    Counter counter;
    EXPECT_EQ(render_stream(stream, three_pages, counter),
              host::Unexpected(PrintoutError{
                  PrintoutErrorKind::too_many_pages,
                  "the printout runs to more than 3 pages, the most that are rendered"}));
    EXPECT_EQ(counter.pages, 3u);
  }
  PageOptions strip_of_one = three_pages;
  strip_of_one.page_length_inches.reset();
  strip_of_one.page_limit = 1;
  EXPECT_EQ(print(Bytes(19, lf), strip_of_one).pages.size(), 1u);
}

TEST(Pages, OptionsOutOfRangeAreRefused) {
  for (double inches : {0.0, -1.0, 0.5, 101.0, std::nan("")}) {
    PageOptions options;
    options.page_length_inches = inches;
    const auto refused = render_stream({}, options);
    ASSERT_FALSE(refused) << inches;
    EXPECT_EQ(refused.error().kind, PrintoutErrorKind::invalid_options) << inches;
  }
  PageOptions no_pages;
  no_pages.page_limit = 0;
  EXPECT_EQ(render_stream({}, no_pages).error(),
            (PrintoutError{PrintoutErrorKind::invalid_options,
                           "the page limit must be one page at least"}));
}

// A dot at a column (the letter-quality move is one dot) in each ink of `passes`, one over another.
Bytes dot(int column, const std::vector<int>& passes) {
  Bytes stream = bytes({esc, 'x', 1});
  for (const int ink : passes) {
    stream = cat({stream, bytes({cr, esc, '\\', column % 256, column / 256, esc, 'r', ink}),
                  bit_image(39, {{0x80, 0, 0}})});
  }
  return stream;
}

// How many colours a page shows.
std::size_t colours_of(const Page& page) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const Rgb colour = page.pixel(x, y);
      colours.insert(
          static_cast<std::uint32_t>(colour.red << 16 | colour.green << 8 | colour.blue));
    }
  }
  return colours.size();
}

// A page of `colours` colours, white among them: a dot in each column, each made by its own
// passes of ink, looked for among up to four passes.
Bytes page_of_colours(int colours) {
  // Every choice of one to four inks, in order of ink (the order of passes changes little).
  std::vector<std::vector<int>> all_passes{{}};
  for (std::size_t first = 0; first < all_passes.size(); ++first) {
    if (all_passes[first].size() == 4)
      continue;
    for (int ink = all_passes[first].empty() ? 0 : all_passes[first].back(); ink < 8; ++ink) {
      std::vector<int> more = all_passes[first];
      more.push_back(ink);
      all_passes.push_back(more);
    }
  }
  all_passes.erase(all_passes.begin());
  Bytes every_mix;
  for (std::size_t column = 0; column < all_passes.size(); ++column) {
    every_mix = cat({every_mix, dot(static_cast<int>(column), all_passes[column])});
  }
  const Page mixes = strip(every_mix);
  std::vector<Rgb> seen{Rgb{}};
  Bytes stream;
  for (std::size_t column = 0; column < all_passes.size() && seen.size() < colours * 1u; ++column) {
    const Rgb colour = mixes.pixel(static_cast<int>(column), 0);
    if (std::find(seen.begin(), seen.end(), colour) == seen.end()) {
      seen.push_back(colour);
      stream = cat({stream, dot(static_cast<int>(seen.size()), all_passes[column])});
    }
  }
  EXPECT_EQ(seen.size(), colours * 1u) << "not as many mixes of ink";
  return stream;
}

TEST(Png, PagesAreWrittenInTheSmallestFormThatHoldsTheirColoursAndReadBackPixelForPixel) {
  struct Case {
    Bytes stream;
    int bit_depth;
    int colour_type;
  };
  const Case cases[] = {
      {{}, 1, PNG_COLOR_TYPE_PALETTE},  // blank paper
      {text("A"), 1, PNG_COLOR_TYPE_PALETTE},
      {cat({bytes({esc, 'r', 2}), text("A\xDB"), bytes({esc, 'r', 5}),
            bit_image(38, {all_pins, {0x0F, 0, 0xF0}})}),
       2, PNG_COLOR_TYPE_PALETTE},
      {page_of_colours(16), 4, PNG_COLOR_TYPE_PALETTE},
      {page_of_colours(17), 8, PNG_COLOR_TYPE_PALETTE},
      {page_of_colours(256), 8, PNG_COLOR_TYPE_PALETTE},
      {page_of_colours(257), 8, PNG_COLOR_TYPE_RGB},
  };
  const huetrace::testing::TestFolder folder;
  for (const Case& c : cases) {
    const Page page = strip(c.stream);
    SCOPED_TRACE(std::to_string(page.palette.size()) + " colours");
    ASSERT_EQ(page.palette.size(), colours_of(page)) << "a colour twice in the palette";
    const std::string file = folder.path("page.png");
    ASSERT_TRUE(write_png(page, file));
    const auto picture = huetrace::testing::read_png_picture(file);
    EXPECT_EQ(picture.bit_depth, c.bit_depth);
    EXPECT_EQ(picture.colour_type, c.colour_type);
    EXPECT_EQ(picture.width, page.width);
    EXPECT_EQ(picture.height, page.height);
    EXPECT_TRUE(picture.rgb == page.rgb());
  }
}

// Rows of 1 to 7 pixels more than whole bytes hold, at each palette depth and in RGB.
TEST(Png, RowsThatEndInsideAByteReadBackPixelForPixel) {
  const huetrace::testing::TestFolder folder;
  for (const std::size_t colours : {2, 3, 5, 17, 300}) {
    for (int width = 1; width <= 9; ++width) {
      SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(width) + " wide");
      Page page{width, 3, dots_per_inch, {}, {}};
      for (std::size_t colour = 0; colour < colours; ++colour)
        page.palette.push_back(Rgb{static_cast<std::uint8_t>(colour), 7, 200});
      for (int pixel = 0; pixel < width * 3; ++pixel)
        page.pixels.push_back(static_cast<std::uint16_t>((pixel * 7 + 3) % colours));
      const std::string file = folder.path("page.png");
      ASSERT_TRUE(write_png(page, file));
      EXPECT_TRUE(huetrace::testing::read_png_picture(file).rgb == page.rgb());
    }
  }
}

TEST(Png, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const Page page = strip(text("A"));
  EXPECT_EQ(write_png(page, "/no/such/folder/page.png"),
            host::Unexpected(
                PrintoutError{PrintoutErrorKind::unwritable,
                              "cannot write /no/such/folder/page.png: No such file or directory"}));
}

// A disk that fills up on the last page: the first pages, which fitted, keep their old files too.
TEST(Png, PagesReplaceTheirFilesOnlyWhenEveryPageIsWritten) {
  Printout printout;
  // 256 colours at random: far beyond the limit below, however well PNG packs them.
  Page noise{400, 400, dots_per_inch, std::vector<Rgb>(256), std::vector<std::uint16_t>(400 * 400)};
  for (std::size_t colour = 0; colour < noise.palette.size(); ++colour)
    noise.palette[colour] = Rgb{static_cast<std::uint8_t>(colour), 0, 0};
  std::mt19937 random(14);
  for (std::uint16_t& pixel : noise.pixels)
    pixel = static_cast<std::uint16_t>(random() % noise.palette.size());
  printout.pages = {strip(text("A")), strip(text("B")), noise};
  const huetrace::testing::TestFolder folder;
  const std::vector<std::filesystem::path> files = page_files(folder.root() / "out.png", 3);
  for (const auto& file : files)
    std::ofstream(file) << "old page";
  {
    huetrace::testing::FileSizeLimit full_disk(64 * 1024);
    const auto written = write_printout(printout, folder.root() / "out.png", dots_per_inch, {});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, PrintoutErrorKind::unwritable);
  }
  for (const auto& file : files) {
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old page") << file;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), {}), 3);
}

// Shrinking takes short cuts over blank paper, runs of one colour and blocks met before; every
// pixel must still be the rounded average of the block it covers, and a page given up to be
// shrunk in its own memory must come out the same.
TEST(Scale, EveryShrunkPixelIsItsBlocksAverageAlsoInThePagesOwnMemory) {
  const std::vector<Rgb> colours{Rgb{}, Rgb{0, 0, 0}, Rgb{255, 0, 255}, Rgb{0, 255, 255},
                                 Rgb{255, 255, 0}};
  Page page{61, 47, dots_per_inch, colours, {}};
  std::mt19937 random(7);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const bool paper = y < 9 || y > 40 || x < 5;  // blank rows and a margin
      const bool run = y % 7 == 0;                  // rows of one ink all across
      page.pixels.push_back(paper ? 0 : run ? 2 : static_cast<std::uint16_t>(random() % 5));
    }
  }
  for (const int dpi : {90, 60, 120, 100, 179}) {
    const Page shrunk = scale_to_dpi(page, dpi).value();
    Page given_up = page;
    const Page shrunk_in_place = scale_to_dpi(std::move(given_up), dpi).value();
    EXPECT_EQ(shrunk_in_place.pixels, shrunk.pixels) << dpi;
    EXPECT_EQ(shrunk_in_place.palette, shrunk.palette) << dpi;
    const auto span = [](int index, int from_length, int to_length) {
      const int first = index * from_length / to_length;
      return std::pair{first, std::max((index + 1) * from_length / to_length, first + 1)};
    };
    for (int y = 0; y < shrunk.height; ++y) {
      for (int x = 0; x < shrunk.width; ++x) {
        const auto [top, bottom] = span(y, page.height, shrunk.height);
        const auto [left, right] = span(x, page.width, shrunk.width);
        unsigned red = 0, green = 0, blue = 0;
        for (int sy = top; sy < bottom; ++sy) {
          for (int sx = left; sx < right; ++sx) {
            red += page.pixel(sx, sy).red;
            green += page.pixel(sx, sy).green;
            blue += page.pixel(sx, sy).blue;
          }
        }
        const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
        const auto average = [count](unsigned sum) {
          return static_cast<std::uint8_t>((sum + count / 2) / count);
        };
        ASSERT_EQ(shrunk.pixel(x, y), (Rgb{average(red), average(green), average(blue)}))
            << dpi << " dpi, " << x << ", " << y;
      }
    }
  }
}

TEST(Scale, OtherResolutionsAverageDotsOrDrawThemRound) {
  // A black square of 2 x 2 dots at the top left, the rest of the strip white.
  const Page page = strip(cat({bit_image(39, {{0xC0, 0, 0}, {0xC0, 0, 0}}), bytes({lf})}));
  const Rgb black = page.pixel(0, 0);

  const Page half = scale_to_dpi(page, 90).value();
  EXPECT_EQ(half.width, page.width / 2);
  EXPECT_EQ(half.height, page.height / 2);
  EXPECT_EQ(half.dpi, 90);
  EXPECT_EQ(half.pixel(0, 0), black);
  EXPECT_EQ(half.pixel(1, 0), Rgb{});

  // A third of the resolution averages 3 x 3 dots, four of them black.
  const Page third = scale_to_dpi(page, 60).value();
  const auto mix = [](int dark) { return static_cast<std::uint8_t>((4 * dark + 5 * 255 + 4) / 9); };
  EXPECT_EQ(third.pixel(0, 0), (Rgb{mix(black.red), mix(black.green), mix(black.blue)}));

  // A strip of 200 inches at 720 dpi would take gigabytes: refused before any is taken.
  const Page long_strip{8 * 180, 200 * 180, 180, {Rgb{}}, {}};
  EXPECT_EQ(scale_to_dpi(long_strip, 720).error().kind, PrintoutErrorKind::too_large);

  const Page twice = scale_to_dpi(page, 360).value();
  EXPECT_EQ(twice.width, page.width * 2);
  EXPECT_EQ(inked_columns(twice, 3, 0, 10), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(inked_columns(twice, 4, 0, 10).empty());

  // At 720 dpi a dot is 4 x 4 pixels and round: the paper shows in its corners, where four dots
  // meet, and the pixels at the pin's centre are the dot's.
  const Page fourfold = scale_to_dpi(page, 720).value();
  EXPECT_EQ(inked_columns(fourfold, 0, 0, 10), (std::vector<int>{1, 2, 5, 6}));
  EXPECT_EQ(inked_columns(fourfold, 1, 0, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(inked_columns(fourfold, 3, 0, 10), (std::vector<int>{1, 2, 5, 6}));
  EXPECT_EQ(inked_columns(fourfold, 4, 0, 10), (std::vector<int>{1, 2, 5, 6}));
  EXPECT_EQ(fourfold.pixel(2, 2), black);
  EXPECT_TRUE(inked_columns(fourfold, 8, 0, 10).empty());
}

}  // namespace
}  // namespace huetrace::printer::testing
