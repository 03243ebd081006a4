// Continuous paper at 180 dots per inch, growing downwards as the printer feeds it.
#pragma once

#include <cstdint>
#include <vector>

#include "printer/printout.h"

namespace huetrace::printer {

class Paper {
 public:
  Paper(int width, int limit_rows);

  // Prints a block of dots in one ink; what falls off the paper is lost. Ink over ink multiplies
  // what each lets through, as ribbon passes do.
  void print(int x, int y, int width, int height, Rgb ink);

  int width() const { return width_; }
  bool blank() const { return inked_rows_ == 0; }
  bool ran_out() const { return ran_out_; }
  // Cuts the paper fed so far (at least `fed_rows`) into pages of `page_rows`, or one strip when
  // `page_rows` is 0.
  std::vector<Page> cut(int page_rows, int fed_rows, int blank_strip_rows) const;

 private:
  int width_;
  int limit_rows_;
  int inked_rows_ = 0;  // rows down to the lowest dot
  bool ran_out_ = false;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace huetrace::printer
