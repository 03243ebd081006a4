// Continuous paper at 180 dots per inch, growing downwards as the printer feeds it.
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
  Paper(int width, int limit_rows);

  // Prints a block of dots in one ink; what falls off the paper is lost. Ink over ink multiplies
  // what each lets through, as ribbon passes do.
  void print(int x, int y, int width, int height, Ink ink);

  int width() const { return width_; }
  bool blank() const { return inked_rows_ == 0; }
  bool ran_out() const { return ran_out_; }
  // Cuts the paper fed so far (at least `fed_rows`) into pages of `page_rows`, or one strip when
  // `page_rows` is 0.
  std::vector<Page> cut(int page_rows, int fed_rows, int blank_strip_rows) const;

 private:
  static constexpr std::size_t ink_count = static_cast<std::size_t>(Ink::green) + 1;
  using Mixes = std::array<std::uint16_t, ink_count>;

  // The colour a pass of `ink` leaves on paper of colour `colour`.
  std::uint16_t mixed(std::uint16_t colour, std::size_t ink);
  Page page_from(int first_row, int rows) const;

  int width_;
  int limit_rows_;
  int inked_rows_ = 0;  // rows down to the lowest dot
  bool ran_out_ = false;
  std::vector<std::uint16_t> colours_;  // rows top first, a number in palette_ each
  // Every colour the paper has, white (0) first, and what each ink has made of each so far: the
  // seven inks over one another make 2,277 colours at most.
  Palette palette_;
  std::vector<Mixes> mixes_;
};

}  // namespace huetrace::printer
