// SPDX-License-Identifier: MIT
// Where the printer puts things: the head's place on the paper and every setting that moves it
// (pitch, margins, tab stops, units, line spacing, page length and margins, the skip over the
// perforation), as the ESC/P and ESC/P2 commands set them. Positions count in 1/2160 inch, the
// one unit that holds every step of both heads whole (1/60 to 1/360 inch, 1/216 of the 9-pin's
// feeds, 1/72 of its pins); the units ESC/P2 defines in 1/3600 inch or finer are rounded to it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/printer/escp.h"
#include "host/printer/printout.h"

namespace huetrace::printer {

inline constexpr int units_per_inch = 2160;
inline constexpr int units_per_dot = units_per_inch / dots_per_inch;

constexpr long long units_of(int n, int per_inch) {
  return static_cast<long long>(n) * (units_per_inch / per_inch);
}

// What a character looks like, besides the character itself.
struct TextStyle {
  bool letter_quality = false;  // ESC x 1; draft at power-on
  std::uint8_t typeface = 0;    // ESC k
  bool condensed = false;
  bool double_width = false;  // ESC W, ESC ! or the one line of SO
  bool double_height = false;
  bool emphasised = false;
  bool double_strike = false;
  bool italic = false;
  bool underline = false;
  bool proportional = false;
  enum class Script : std::uint8_t { none, superscript, subscript } script = Script::none;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// What a printable byte prints: a byte of code page 437, or a character code page 437 lacks
// (`beyond_cp437`, else 0), italic where the italic table gives it.
struct PrintedCharacter {
  std::uint8_t code = 0;
  char32_t beyond_cp437 = 0;
  bool italic = false;
};

// A character's place: its cell's left edge and the top pin's row, in units.
struct Placement {
  long long x = 0;
  long long y = 0;
  long long width = 0;  // what the head moves past it, intercharacter space included
};

class PrinterState {
 public:
  explicit PrinterState(const PageOptions& options);

  // Carries out a command that moves the head or changes a setting; false for one that draws
  // (text and images), which the caller places with place() and image_at().
  bool apply(const Command& command);

  // Where a character of `width` (0: the pitch's) goes, moving the head past it; a character
  // that would not fit before the right margin starts the next line.
  Placement place(long long width = 0);
  // The head's place for an image, and the move past it (dots past the right margin are lost).
  long long x() const { return x_; }
  long long y() const { return y_; }
  long long right_margin() const { return right_margin_; }
  void move_past_image(long long width);
  // Puts the head back to `x` on its line, where text that CAN or DEL took back began.
  void return_to(long long x) { x_ = x; }

  // The density an image is printed in: ESC K, L, Y and Z take theirs from ESC ?.
  std::uint8_t density_of(const BitImage& image) const;

  // What `code` prints under the character table and international set chosen; nothing for
  // 0x80-0x9F after ESC 7, which are control codes then.
  std::optional<PrintedCharacter> character_of(std::uint8_t code) const;

  const TextStyle& style() const { return style_; }
  Ink ink() const { return ink_; }
  PrintHead head() const { return head_; }
  // The width of a character in the pitch and style chosen, intercharacter space included.
  long long character_width() const;
  // The width of the character's own dots: the pitch's, doubled for double width.
  long long glyph_width() const;
  // The width of a proportional character whose glyph moves the head `advance` units, with the
  // intercharacter space, both doubled for double width.
  long long proportional_width(long long advance) const;
  bool double_width() const { return style_.double_width || one_line_double_width_; }

  // The tops of the pages the head has gone onto since last asked, the earliest first.
  std::vector<long long> take_new_pages();
  long long page_top() const { return page_top_; }
  long long page_length() const { return page_length_; }

  bool truncated() const { return truncated_; }
  const std::array<std::size_t, 256>& ignored_inks() const { return ignored_ink_times_; }
  const std::vector<SkippedCommand>& skipped() const { return skipped_; }
  // Counts a command the model does not have under `name`.
  void skip(const std::string& name);

 private:
  void reset();
  void apply_setting(const Setting& setting);
  void apply_sequence(const std::vector<std::uint8_t>& bytes);
  void apply_extended(std::uint8_t command, const std::vector<std::uint8_t>& parameters);
  void apply_control(std::uint8_t code);

  void carriage_return();
  void line_feed();
  void form_feed();
  void vertical_tab();
  void horizontal_tab();
  void backspace();
  // Forward by `units`, onto the next page past the bottom margin; `skips_perforation` for the
  // moves a bottom margin applies to.
  void feed(long long units);
  void feed_backwards(long long units);
  void move_to_page_top(long long top);
  void set_page_length(long long units);
  void set_horizontal(long long to);  // ignored outside the margins

  long long pitch_width() const;   // one character of the pitch, no intercharacter space
  long long column_width() const;  // what margins and tabs count in
  long long relative_units(long long count) const;  // the moves of ESC backslash
  long long line_unit(int per_inch_24, int per_inch_9) const;
  // `count` of the unit ESC ( U defined, else of `otherwise` an inch.
  long long in_defined_units(long long count, int otherwise) const;
  long long bottom_limit() const;  // the lowest the head goes on this page

  const PrintHead head_;
  const long long carriage_width_;
  const long long default_page_length_;

  long long x_ = 0;  // from the left edge of the printable width
  long long y_ = 0;  // the top pin, from the top of the paper
  long long page_top_ = 0;
  std::vector<long long> new_pages_;

  // Settings, as ESC @ leaves them.
  long long left_margin_ = 0;
  long long right_margin_ = 0;
  std::vector<long long> tab_stops_;      // from the left margin
  std::vector<long long> vertical_tabs_;  // from the top margin
  long long line_spacing_ = 0;
  long long page_length_ = 0;
  long long top_margin_ = 0;                // from the page's top
  std::optional<long long> bottom_margin_;  // from the page's top; nothing: the page's end
  std::optional<int> defined_unit_;         // ESC ( U, in 1/3600 inch; nothing: the commands' own
  long long intercharacter_space_ = 0;
  std::optional<long long> character_width_;  // ESC c (HMI); nothing: the pitch's
  int pitch_ = 10;                            // characters an inch: 10, 12 or 15
  bool one_line_double_width_ = false;        // SO, until the line ends
  TextStyle style_;
  std::array<std::uint8_t, 4> eight_dot_densities_{};  // of ESC K, L, Y, Z
  // The four tables ESC t chooses from (0 italic, 1 and 3 code page 437, 2 user-defined, which
  // prints as 437), as ESC ( t assigns them; table 1 at power-on.
  std::array<bool, 4> table_is_italic_{};
  std::uint8_t table_ = 1;
  std::uint8_t international_set_ = 0;    // ESC R; USA at power-on
  bool upper_controls_printable_ = true;  // ESC 6; ESC 7 makes 0x80-0x9F control codes
  bool printable_controls_ = false;       // ESC I 1
  Ink ink_ = Ink::black;

  bool truncated_ = false;
  std::array<std::size_t, 256> ignored_ink_times_{};  // by the value of ESC r
  std::vector<SkippedCommand> skipped_;
};

}  // namespace huetrace::printer
