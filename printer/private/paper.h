// Continuous paper at 180 dots per inch, growing downwards as the printer feeds it. Only the part
// below the last page torn off is kept, so that a long printout takes no more memory than a page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "printer/escp.h"
#include "printer/printout.h"
#include "printer/private/palette.h"

namespace huetrace::printer {

class Paper {
 public:
  explicit Paper(int width);

  // Prints a block of dots in one ink, `y` in rows from the top of the paper; what falls off the
  // paper (beside it, or above what was torn off) is lost. Ink over ink multiplies what each lets
  // through, as ribbon passes do.
  void print(int x, long long y, int width, int height, Ink ink);

  int width() const { return width_; }
  bool blank() const { return inked_rows_ == 0; }
  long long inked_rows() const { return inked_rows_; }  // rows down to the lowest dot
  // The next `rows` rows of the paper as a page, torn off; white where nothing was printed.
  Page tear_off(int rows);

 private:
  static constexpr std::size_t ink_count = static_cast<std::size_t>(Ink::green) + 1;
  using Mixes = std::array<std::uint16_t, ink_count>;

  // The colour a pass of `ink` leaves on paper of colour `colour`.
  std::uint16_t mixed(std::uint16_t colour, std::size_t ink);

  int width_;
  long long top_ = 0;  // the first row not yet torn off
  long long inked_rows_ = 0;
  std::vector<std::uint16_t> colours_;  // rows from `top_` down, a number in palette_ each
  // Every colour the paper has, white (0) first, and what each ink has made of each so far: the
  // seven inks over one another make 2,277 colours at most.
  Palette palette_;
  std::vector<Mixes> mixes_;
};

}  // namespace huetrace::printer
