// SPDX-License-Identifier: MIT
#include <cmath>

#include "host/printer/printout.h"
#include "host/printer/private/palette.h"

namespace huetrace::printer {
namespace {

// Continuous stationery: sprocket holes 5/32 inch across, every half inch in the middle of each
// strip; a perforation between the strips and the sheet, and across the top of each page; and on
// greenbar paper, bands of half an inch (three lines at 6 an inch), pale green and white in turn.
constexpr double hole_diameter_inches = 5.0 / 32;
constexpr double hole_pitch_inches = 0.5;
constexpr double band_inches = 0.5;
constexpr Rgb hole{200, 200, 200};
constexpr Rgb perforation{170, 170, 170};
constexpr Rgb greenbar{214, 238, 214};
constexpr int perforation_dash = 4;  // dots cut, then as many left

// What a colour printed on a tinted paper looks like: the ink lets through its share of the tint.
Rgb over(Rgb colour, Rgb paper) {
  const auto mix = [](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(a * b / 255);
  };
  return {mix(colour.red, paper.red), mix(colour.green, paper.green), mix(colour.blue, paper.blue)};
}

}  // namespace

Page dressed_as_paper(Page page, const PageOptions& options, long long first_row) {
  if (!options.tractor_strips && !options.greenbar) {
    return page;
  }
  const int dpi = page.dpi;
  const int paper_width = options.tractor_strips
                              ? static_cast<int>(std::lround(paper_width_inches(options) * dpi))
                              : page.width;
  const int left = (paper_width - page.width) / 2;
  Page out{paper_width, page.height, dpi, {}, {}};
  out.pixels.assign(static_cast<std::size_t>(paper_width) * static_cast<std::size_t>(page.height),
                    0);
  Palette colours;
  for (const Rgb& colour : page.palette) {
    colours.number_of(colour);
  }
  // The printed sheet, banded on greenbar paper: each colour on a band is that colour over green.
  std::vector<std::uint16_t> on_band(page.palette.size(), no_colour);
  const long long band_rows = std::lround(band_inches * dpi);
  for (int y = 0; y < page.height; ++y) {
    const bool banded = options.greenbar && (first_row + y) / band_rows % 2 == 1;
    for (int x = 0; x < page.width; ++x) {
      std::uint16_t colour = page.pixels[static_cast<std::size_t>(y) * page.width + x];
      if (banded) {
        std::uint16_t& tinted = on_band[colour];
        if (tinted == no_colour) {
          tinted = colours.number_of(over(page.palette[colour], greenbar));
        }
        colour = tinted;
      }
      out.pixels[static_cast<std::size_t>(y) * paper_width + left + x] = colour;
    }
  }
  if (options.tractor_strips) {
    const std::uint16_t hole_colour = colours.number_of(hole);
    const std::uint16_t cut_colour = colours.number_of(perforation);
    const auto set = [&](int x, int y, std::uint16_t colour) {
      if (x >= 0 && x < paper_width && y >= 0 && y < page.height) {
        out.pixels[static_cast<std::size_t>(y) * paper_width + x] = colour;
      }
    };
    const double radius = hole_diameter_inches * dpi / 2;
    const long long pitch = std::lround(hole_pitch_inches * dpi);
    for (const int centre_x : {left / 2, paper_width - (left + 1) / 2}) {
      // Holes at a quarter inch and every half inch after, counted from the top of the paper.
      for (long long centre_y = pitch / 2 - first_row % pitch; centre_y < page.height + pitch;
           centre_y += pitch) {
        for (int dy = -static_cast<int>(radius); dy <= static_cast<int>(radius); ++dy) {
          for (int dx = -static_cast<int>(radius); dx <= static_cast<int>(radius); ++dx) {
            if (dx * dx + dy * dy <= radius * radius) {
              set(centre_x + dx, static_cast<int>(centre_y) + dy, hole_colour);
            }
          }
        }
      }
    }
    for (int y = 0; y < page.height; ++y) {
      if ((first_row + y) / perforation_dash % 2 == 0) {
        set(left - 1, y, cut_colour);
        set(left + page.width, y, cut_colour);
      }
    }
    for (int x = 0; x < paper_width; ++x) {
      if (x / perforation_dash % 2 == 0) {
        set(x, 0, cut_colour);
      }
    }
  }
  out.palette = std::move(colours).take();
  return out;
}

}  // namespace huetrace::printer
