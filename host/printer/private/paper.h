// SPDX-License-Identifier: MIT
// Continuous paper at 180 dots per inch, growing downwards as the printer feeds it. Only the part
// below the last page torn off is kept, so that a long printout takes no more memory than a page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/printer/escp.h"
#include "host/printer/printout.h"
#include "host/printer/private/palette.h"

namespace huetrace::printer {

class Paper {
 public:
  // `page_rows`: how long the pages torn off will be, so that room for one is taken at once (0:
  // the paper grows as it is printed on).
  Paper(int width, int page_rows);

  // Prints a block of dots in one ink, `y` in rows from the top of the paper; what falls off the
  // paper (beside it, or above what was torn off) is lost. Ink over ink multiplies what each lets
  // through, as ribbon passes do.
  void print(int x, long long y, int width, int height, Ink ink);
  // Prints the dots of one column of a head of `pin_count` pins at `x`, the top pin in the highest
  // bit of `pins`: pin n from the top covers the `rows_per_pin` rows from `top` + n *
  // `rows_per_pin`. What falls off the paper is lost as print() loses it.
  void print_pins(int x, long long top, std::uint32_t pins, int pin_count, int rows_per_pin,
                  Ink ink);

  int width() const { return width_; }
  bool blank() const { return inked_rows_ == 0; }
  long long inked_rows() const { return inked_rows_; }  // rows down to the lowest dot
  // The next `rows` rows of the paper as a page, torn off; white where nothing was printed.
  Page tear_off(int rows);

 private:
  static constexpr std::size_t ink_count = static_cast<std::size_t>(Ink::green) + 1;
  using Mixes = std::array<std::uint16_t, ink_count>;

  // Room for the rows down to `bottom`, white where new.
  void reach(long long bottom) {
    const std::size_t needed =
        static_cast<std::size_t>(bottom - top_) * static_cast<std::size_t>(width_);
    if (colours_.size() < needed) {
      grow(needed);
    }
  }
  void grow(std::size_t pixels);
  // The colour a pass of `ink` leaves on paper of colour `colour`.
  std::uint16_t mixed(std::uint16_t colour, std::size_t ink) {
    const std::uint16_t known = mixes_[colour][ink];
    return known != no_colour ? known : new_mix(colour, ink);
  }
  std::uint16_t new_mix(std::uint16_t colour, std::size_t ink);
  std::uint16_t number_of(Rgb colour);
  // Leaves out of the page's palette, which is the paper's, the colours no pixel of it shows, and
  // numbers the rest again. Any colour may be missing when `any_may_be_gone` (the paper below
  // the cut may hold it alone), else only those an ink has gone over and white.
  void keep_only_shown_colours(Page& page, bool any_may_be_gone) const;

  int width_;
  std::size_t page_pixels_;
  long long top_ = 0;  // the first row not yet torn off
  long long inked_rows_ = 0;
  std::vector<std::uint16_t> colours_;  // rows from `top_` down, a number in palette_ each
  // Every colour on the paper since the last page was torn off, white (0) first; what each ink
  // has made of each so far (the seven inks over one another make 2,277 colours at most); and
  // which an ink has gone over (those with a mix), which may no longer show anywhere.
  Palette palette_;
  std::vector<Mixes> mixes_;
  std::vector<std::uint8_t> covered_;
};

}  // namespace huetrace::printer
