// SPDX-License-Identifier: MIT
// Streams that printer drivers nobody here wrote make: Ghostscript's ESC/P and ESC/P2 drivers
// print a two-page PostScript document, and the ink must land where Ghostscript's own raster of
// the same pages, at the driver's resolution, has black. The stream's first dot is the corner of
// the driver's printable area, which its margins place on the page; a driver that sets the top
// margin itself (ESC ( c) counts from the paper's top, and the drivers of a third kind place the
// page by margins of their own, so their pages are laid on Ghostscript's by their first ink, and
// must agree on where that is page after page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/printer/printout.h"
#include "tests/host/test_folder.h"
#include "tests/programs/program_run.h"

namespace huetrace::printer {
namespace {

using huetrace::testing::run_program;
using huetrace::testing::TestFolder;

constexpr const char* ghostscript = "/usr/bin/gs";

// Shapes with edges in every direction, text small enough to need the driver's resolution, and a
// second page whose ink is elsewhere.
constexpr const char* document = R"(%!PS
<< /PageSize [612 792] >> setpagedevice
/Helvetica findfont 20 scalefont setfont
0 setgray
72 700 moveto 300 700 lineto 300 600 lineto closepath fill
150 250 50 0 360 arc fill
72 450 moveto (Ink where the driver put it) show
400 100 moveto 560 140 lineto 8 setlinewidth stroke
showpage
/Times-Roman findfont 36 scalefont setfont
300 650 moveto (Page two) show
72 72 200 100 rectfill
showpage
)";

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;  // rows of (width + 7) / 8 bytes, 1 black
  bool black(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      return false;
    }
    return (bits[static_cast<std::size_t>(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8) & 1) != 0;
  }
};

// The pages of a file of raw PBM pictures, one after another.
std::vector<Raster> read_pbm_pages(const std::vector<std::uint8_t>& file) {
  std::vector<Raster> pages;
  std::size_t at = 0;
  const auto number = [&] {
    while (at < file.size() && (std::isspace(file[at]) != 0 || file[at] == '#')) {
      if (file[at] == '#') {
        while (at < file.size() && file[at] != '\n') {
          ++at;
        }
      } else {
        ++at;
      }
    }
    int value = 0;
    const auto [end, error] =
        std::from_chars(reinterpret_cast<const char*>(file.data()) + at,
                        reinterpret_cast<const char*>(file.data()) + file.size(), value);
    at = static_cast<std::size_t>(end - reinterpret_cast<const char*>(file.data()));
    return error == std::errc{} ? value : -1;
  };
  while (at + 2 < file.size() && file[at] == 'P' && file[at + 1] == '4') {
    at += 2;
    Raster page;
    page.width = number();
    page.height = number();
    ++at;  // the one white space before the bits
    const std::size_t size =
        static_cast<std::size_t>((page.width + 7) / 8) * static_cast<std::size_t>(page.height);
    if (page.width <= 0 || page.height <= 0 || at + size > file.size()) {
      break;
    }
    page.bits.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                     file.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
    pages.push_back(std::move(page));
  }
  return pages;
}

enum class Origin : std::uint8_t { printable_area, paper_top, first_ink };

struct Driver {
  const char* device;
  PrintHead head;
  Origin origin;
  // A 9-pin head's dots are 1/72 inch round, larger than a 1/216-inch raster's steps, so the
  // edges of its shapes grow by part of a cell; pages laid by their first ink may lie half a dot
  // off, which moves the edges of as many cells.
  double most_mismatch = 0.03;
};

// The driver's resolution and margins (left, bottom, right, top, in points), as it reports them.
struct DeviceGeometry {
  double dpi_x = 0, dpi_y = 0;
  double left = 0, top = 0;
};

// Where the printout's first dot is on the page, in inches.
struct Offset {
  double x = 0, y = 0;
};

// The top left corner of the ink on a page, in inches: its highest row and its leftmost column.
template <typename Inked>
Offset first_ink(int width, int height, double dpi_x, double dpi_y, const Inked& inked) {
  int top = height, left = width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (inked(x, y)) {
        top = std::min(top, y);
        left = std::min(left, x);
      }
    }
  }
  return {left / dpi_x, top / dpi_y};
}

DeviceGeometry geometry_of(const char* device, const TestFolder& folder) {
  const auto outcome =
      run_program(ghostscript,
                  {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", std::string("-sDEVICE=") + device,
                   "-sOutputFile=/dev/null", "-c",
                   "currentpagedevice dup /HWResolution get {=} forall /.HWMargins get {=} forall"},
                  folder);
  std::istringstream values(std::string(outcome.out.begin(), outcome.out.end()));
  DeviceGeometry geometry;
  double bottom = 0, right = 0;
  values >> geometry.dpi_x >> geometry.dpi_y >> geometry.left >> bottom >> right >> geometry.top;
  return geometry;
}

// Both pages cut into cells of 1/30 inch, inked where half a cell or more is: the share of cells
// inked in either that only one of them has.
double mismatch(const Page& printed, const Raster& expected, const DeviceGeometry& device,
                Offset offset) {
  constexpr int cell = dots_per_inch / 30;
  int differing = 0;
  int inked = 0;
  for (int top = 0; top + cell <= printed.height; top += cell) {
    for (int left = 0; left + cell <= printed.width; left += cell) {
      int printed_ink = 0;
      int expected_ink = 0;
      for (int y = top; y < top + cell; ++y) {
        for (int x = left; x < left + cell; ++x) {
          printed_ink += printed.pixel(x, y) != Rgb{} ? 1 : 0;
          // The dot's centre on the page, in the driver's raster.
          const double page_x = (x + 0.5) / dots_per_inch + offset.x;
          const double page_y = (y + 0.5) / dots_per_inch + offset.y;
          expected_ink += expected.black(static_cast<int>(page_x * device.dpi_x),
                                         static_cast<int>(page_y * device.dpi_y))
                              ? 1
                              : 0;
        }
      }
      const bool a = 2 * printed_ink >= cell * cell;
      const bool b = 2 * expected_ink >= cell * cell;
      inked += a || b ? 1 : 0;
      differing += a != b ? 1 : 0;
    }
  }
  return inked == 0 ? 1.0 : static_cast<double>(differing) / inked;
}

class OutsideStreams : public ::testing::TestWithParam<Driver> {};

TEST_P(OutsideStreams, InkLandsWhereTheDriverPutItPageAfterPage) {
  if (!std::filesystem::exists(ghostscript)) {
    GTEST_SKIP() << "Ghostscript (" << ghostscript << ") is not installed";
  }
  const Driver& driver = GetParam();
  const TestFolder folder;
  const std::string source =
      folder.write("document.ps", {document, document + std::strlen(document)});
  const DeviceGeometry device = geometry_of(driver.device, folder);
  ASSERT_GT(device.dpi_x, 0) << driver.device;
  const auto make = [&](const std::string& device_name, const std::string& file,
                        std::vector<std::string> extra) {
    std::vector<std::string> args = {
        "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=" + device_name, "-sOutputFile=" + file};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(source);
    ASSERT_EQ(run_program(ghostscript, args, folder).status, 0) << device_name;
  };
  make(driver.device, folder.path("stream.prn"), {});
  std::ostringstream resolution;
  resolution << "-r" << device.dpi_x << "x" << device.dpi_y;
  make("pbmraw", folder.path("pages.pbm"), {resolution.str()});

  PageOptions options;
  options.head = driver.head;
  const Printout printout =
      render_stream(TestFolder::read(folder.path("stream.prn")), options).value();
  const std::vector<Raster> expected = read_pbm_pages(TestFolder::read(folder.path("pages.pbm")));
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(printout.pages.size(), expected.size()) << driver.device;
  EXPECT_TRUE(printout.skipped_commands.empty())
      << driver.device << ": " << describe(printout.skipped_commands.front());
  std::vector<Offset> offsets;
  for (std::size_t page = 0; page < expected.size(); ++page) {
    const Page& printed = printout.pages[page];
    Offset offset{device.left / 72, driver.origin == Origin::paper_top ? 0 : device.top / 72};
    if (driver.origin == Origin::first_ink) {
      const Offset ink =
          first_ink(expected[page].width, expected[page].height, device.dpi_x, device.dpi_y,
                    [&](int x, int y) { return expected[page].black(x, y); });
      const Offset printed_ink =
          first_ink(printed.width, printed.height, dots_per_inch, dots_per_inch,
                    [&](int x, int y) { return printed.pixel(x, y) != Rgb{}; });
      offset = {ink.x - printed_ink.x, ink.y - printed_ink.y};
      offsets.push_back(offset);
    }
    EXPECT_LT(mismatch(printed, expected[page], device, offset), driver.most_mismatch)
        << driver.device << ", page " << page + 1;
  }
  if (driver.origin == Origin::first_ink) {
    // One dot of 1/180 inch apart at most.
    EXPECT_NEAR(offsets[0].x, offsets[1].x, 1.0 / dots_per_inch) << driver.device;
    EXPECT_NEAR(offsets[0].y, offsets[1].y, 1.0 / dots_per_inch) << driver.device;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, OutsideStreams,
    ::testing::Values(Driver{"epson", PrintHead::nine_pin, Origin::printable_area, 0.05},
                      Driver{"eps9high", PrintHead::nine_pin, Origin::printable_area, 0.05},
                      Driver{"lq850", PrintHead::twenty_four_pin, Origin::printable_area},
                      Driver{"epsonc", PrintHead::twenty_four_pin, Origin::printable_area},
                      Driver{"stcolor", PrintHead::twenty_four_pin, Origin::paper_top},
                      Driver{"ap3250", PrintHead::twenty_four_pin, Origin::first_ink, 0.04},
                      Driver{"st800", PrintHead::twenty_four_pin, Origin::first_ink, 0.04}),
    [](const ::testing::TestParamInfo<Driver>& driver) {
      return std::string(driver.param.device);
    });

}  // namespace
}  // namespace huetrace::printer
