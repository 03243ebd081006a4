// SPDX-License-Identifier: MIT
#include "host/printer/private/printer_state.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <variant>

#include "host/printer/cp437.h"
#include "host/printer/private/character_tables.h"
#include "host/printer/private/glyphs.h"
#include "platform/ascii.h"

namespace huetrace::printer {
namespace {

constexpr double narrow_carriage_inches = 8.0;
constexpr double wide_carriage_inches = 13.6;
// The most ESC ( V and ESC ( v move the head up: 179/360 inch.
constexpr long long most_upward_move = units_of(179, 360);

long long inches_to_units(double inches) {
  return std::llround(inches * units_per_inch);
}

// `count` steps of 1/per_inch inch, to the nearest unit.
long long in_units_of(long long count, double per_inch) {
  return std::llround(static_cast<double>(count) * units_per_inch / per_inch);
}

int word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}

// ESC x, ESC W and their like take a byte value or its ASCII digit.
std::optional<int> switch_value(std::uint8_t n) {
  if (n == 0 || n == '0') {
    return 0;
  }
  if (n == 1 || n == '1') {
    return 1;
  }
  return std::nullopt;
}

// A NUL-ended list of ascending values (ESC D, ESC B): a value not above the one before ends it.
std::vector<int> ascending_values(std::span<const std::uint8_t> values) {
  std::vector<int> out;
  for (std::uint8_t v : values) {
    if (v == 0 || (!out.empty() && v <= out.back())) {
      break;
    }
    out.push_back(v);
  }
  return out;
}

std::string hex_byte(std::uint8_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  return {digits[value >> 4], digits[value & 0xF], 'h'};
}

std::string command_name(std::span<const std::uint8_t> bytes) {
  const std::uint8_t command = bytes[1];
  std::string name = "ESC ";
  if (command > 0x20 && command < 0x7F) {
    name += static_cast<char>(command);
  } else {
    name += hex_byte(command);
  }
  if (command == '(' && bytes.size() > 2) {
    name += ' ';
    name += bytes[2] > 0x20 && bytes[2] < 0x7F ? std::string(1, static_cast<char>(bytes[2]))
                                               : hex_byte(bytes[2]);
  }
  return name;
}

// After ESC I 1 the control codes the printer does not use print as characters.
bool prints_as_character(std::uint8_t code) {
  const std::uint8_t low = code & 0x7F;
  return low <= 6 || low == 16 || low == 17 || (low >= 21 && low <= 23) || low == 25 || low == 26 ||
         (low >= 28 && low <= 31);
}

}  // namespace

PrinterState::PrinterState(const PageOptions& options)
    : head_(options.head),
      carriage_width_(
          inches_to_units(options.wide_carriage ? wide_carriage_inches : narrow_carriage_inches)),
      default_page_length_(inches_to_units(options.page_length_inches.value_or(11.0))) {
  reset();
}

void PrinterState::reset() {
  left_margin_ = 0;
  right_margin_ = carriage_width_;
  tab_stops_.clear();
  for (long long stop = units_of(8, 10); stop < carriage_width_; stop += units_of(8, 10)) {
    tab_stops_.push_back(stop);
  }
  vertical_tabs_.clear();
  line_spacing_ = units_of(1, 6);
  page_length_ = default_page_length_;
  top_margin_ = 0;
  bottom_margin_.reset();
  defined_unit_.reset();
  intercharacter_space_ = 0;
  character_width_.reset();
  pitch_ = 10;
  one_line_double_width_ = false;
  style_ = {};
  eight_dot_densities_ = {0, 1, 2, 3};
  table_is_italic_ = {true, false, false, false};
  table_ = 1;
  international_set_ = 0;
  upper_controls_printable_ = true;
  printable_controls_ = false;
  ink_ = Ink::black;
  x_ = 0;
}

bool PrinterState::apply(const Command& command) {
  if (const auto* code = std::get_if<Control>(&command);
      code && printable_controls_ && prints_as_character(code->code)) {
    return false;
  }
  if (std::holds_alternative<Text>(command) || std::holds_alternative<BitImage>(command) ||
      std::holds_alternative<NineDotImage>(command) ||
      std::holds_alternative<RasterImage>(command)) {
    return false;
  }
  if (const auto* setting = std::get_if<Setting>(&command)) {
    apply_setting(*setting);
  } else if (const auto* unknown = std::get_if<Unknown>(&command)) {
    apply_sequence(unknown->bytes);
  } else if (const auto* select = std::get_if<SelectInk>(&command)) {
    if (const auto ink = select->ink()) {
      ink_ = *ink;
    } else {
      ++ignored_ink_times_[select->n];
    }
  } else if (const auto* skip = std::get_if<Skip>(&command)) {
    set_horizontal(x_ + relative_units(skip->units));
  } else if (const auto* spacing = std::get_if<LineSpacing>(&command)) {
    line_spacing_ = spacing->n * line_unit(180, 216);
  } else if (const auto* code = std::get_if<Control>(&command)) {
    apply_control(code->code);
  } else if (std::holds_alternative<CarriageReturn>(command)) {
    carriage_return();
  } else if (std::holds_alternative<LineFeed>(command)) {
    line_feed();
  } else if (std::holds_alternative<FormFeed>(command)) {
    form_feed();
  } else if (std::holds_alternative<Backspace>(command)) {
    backspace();
  } else if (std::holds_alternative<Reset>(command)) {
    reset();
  } else if (std::holds_alternative<Truncated>(command)) {
    truncated_ = true;
  }
  return true;
}

Placement PrinterState::place(long long width) {
  if (width == 0) {
    width = character_width();
  }
  if (x_ + width > right_margin_) {
    // A line full to the right margin goes on at the start of the next one.
    line_feed();
  }
  const Placement placement{x_, y_, width};
  x_ += width;
  return placement;
}

std::optional<PrintedCharacter> PrinterState::character_of(std::uint8_t code) const {
  if (code >= 0x80 && code < 0xA0 && !upper_controls_printable_) {
    return std::nullopt;
  }
  PrintedCharacter printed{code, 0, false};
  if (code >= 0x80 && table_is_italic_[table_]) {
    printed = {static_cast<std::uint8_t>(code - 0x80), 0, true};
  }
  if (printed.code < 0x80) {
    const char32_t character = international_character(international_set_, printed.code);
    if (character >= 0x80) {
      const auto byte = cp437_byte(character);
      printed.code = byte.value_or(0);
      printed.beyond_cp437 = byte ? 0 : character;
    }
  }
  return printed;
}

std::uint8_t PrinterState::density_of(const BitImage& image) const {
  const auto at = std::string_view("KLYZ").find(static_cast<char>(image.command));
  return at == std::string_view::npos ? image.density : eight_dot_densities_[at];
}

void PrinterState::move_past_image(long long width) {
  x_ = std::min(x_ + width, right_margin_);
}

long long PrinterState::pitch_width() const {
  if (character_width_) {
    return *character_width_;
  }
  long long width = units_per_inch / pitch_;
  // Condensed is 17.14 characters an inch from 10, 20 from 12; 15 has none.
  if (style_.condensed && pitch_ == 10) {
    width = units_of(21, 360);
  } else if (style_.condensed && pitch_ == 12) {
    width = units_of(1, 20);
  }
  return width;
}

long long PrinterState::character_width() const {
  const long long width = pitch_width() + intercharacter_space_;
  return double_width() ? 2 * width : width;
}

long long PrinterState::glyph_width() const {
  return double_width() ? 2 * pitch_width() : pitch_width();
}

long long PrinterState::proportional_width(long long advance) const {
  const long long width = advance + intercharacter_space_;
  return double_width() ? 2 * width : width;
}

long long PrinterState::column_width() const {
  // Margins and tabs count in characters of the pitch; in proportional, of 10 an inch.
  return style_.proportional ? units_of(1, 10) : pitch_width() + intercharacter_space_;
}

long long PrinterState::in_defined_units(long long count, int otherwise) const {
  if (defined_unit_) {
    return in_units_of(count, 3600 / static_cast<double>(*defined_unit_));
  }
  return count * (units_per_inch / otherwise);
}

long long PrinterState::relative_units(long long count) const {
  return in_defined_units(count,
                          head_ == PrintHead::nine_pin || !style_.letter_quality ? 120 : 180);
}

long long PrinterState::line_unit(int per_inch_24, int per_inch_9) const {
  return head_ == PrintHead::nine_pin ? units_of(1, per_inch_9) : units_of(1, per_inch_24);
}

long long PrinterState::bottom_limit() const {
  return page_top_ + bottom_margin_.value_or(page_length_);
}

void PrinterState::skip(const std::string& name) {
  const auto known = std::find_if(skipped_.begin(), skipped_.end(),
                                  [&](const SkippedCommand& c) { return c.name == name; });
  if (known != skipped_.end()) {
    ++known->times;
  } else {
    skipped_.push_back({name, 1});
  }
}

std::vector<long long> PrinterState::take_new_pages() {
  std::vector<long long> pages;
  pages.swap(new_pages_);
  return pages;
}

void PrinterState::carriage_return() {
  x_ = left_margin_;
}

void PrinterState::line_feed() {
  carriage_return();
  one_line_double_width_ = false;
  feed(line_spacing_);
}

void PrinterState::form_feed() {
  carriage_return();
  one_line_double_width_ = false;
  move_to_page_top(page_top_ + page_length_);
}

void PrinterState::vertical_tab() {
  if (vertical_tabs_.empty()) {
    line_feed();
    return;
  }
  carriage_return();
  one_line_double_width_ = false;
  const long long from_top = y_ - page_top_ - top_margin_;
  const auto next = std::upper_bound(vertical_tabs_.begin(), vertical_tabs_.end(), from_top);
  if (next == vertical_tabs_.end() || page_top_ + top_margin_ + *next >= bottom_limit()) {
    move_to_page_top(page_top_ + page_length_);
  } else {
    y_ = page_top_ + top_margin_ + *next;
  }
}

void PrinterState::horizontal_tab() {
  const auto next = std::upper_bound(tab_stops_.begin(), tab_stops_.end(), x_ - left_margin_);
  // With no stop to the right, or one beyond the right margin, the head stays.
  if (next != tab_stops_.end() && left_margin_ + *next < right_margin_) {
    x_ = left_margin_ + *next;
  }
}

void PrinterState::backspace() {
  if (x_ - character_width() >= left_margin_) {
    x_ -= character_width();
  }
}

void PrinterState::feed(long long units) {
  y_ += units;
  if (bottom_margin_ && y_ >= bottom_limit()) {
    move_to_page_top(page_top_ + page_length_);
    return;
  }
  // Without a bottom margin the paper goes on over the perforation, as fanfold does.
  while (y_ >= page_top_ + page_length_) {
    page_top_ += page_length_;
    new_pages_.push_back(page_top_);
  }
}

void PrinterState::feed_backwards(long long units) {
  y_ = std::max(y_ - units, page_top_ + top_margin_);
}

void PrinterState::move_to_page_top(long long top) {
  while (page_top_ < top) {
    page_top_ = std::min(page_top_ + page_length_, top);
    new_pages_.push_back(page_top_);
  }
  y_ = page_top_ + top_margin_;
}

void PrinterState::set_page_length(long long units) {
  // Up to 22 inches; a page shorter than a dot of the paper is none.
  if (units < units_per_dot || units > inches_to_units(22.0)) {
    return;
  }
  // The head's place becomes the top of the form, unless it is there already.
  if (y_ != page_top_ + top_margin_ && y_ != page_top_) {
    page_top_ = y_;
    new_pages_.push_back(page_top_);
  }
  page_length_ = units;
  top_margin_ = 0;
  bottom_margin_.reset();
}

void PrinterState::set_horizontal(long long to) {
  if (to >= left_margin_ && to <= right_margin_) {
    x_ = to;
  }
}

void PrinterState::apply_control(std::uint8_t code) {
  switch (code) {
    case ascii::tab:
      horizontal_tab();
      break;
    case ascii::vertical_tab:
      vertical_tab();
      break;
    case ascii::shift_out:  // one line of double width
      one_line_double_width_ = true;
      break;
    case ascii::device_control_4:
      one_line_double_width_ = false;
      break;
    case ascii::shift_in:  // condensed
      style_.condensed = true;
      break;
    case ascii::device_control_2:
      style_.condensed = false;
      break;
    default:
      break;  // NUL, CAN, DEL and the rest print nothing and move nothing
  }
}

void PrinterState::apply_setting(const Setting& setting) {
  const std::uint8_t n = setting.argument;
  const auto on = switch_value(n);
  switch (setting.command) {
    case 'x':
      if (on) {
        style_.letter_quality = *on == 1;
      }
      break;
    case 'k':
      // The face's number or, as ESC t takes, its ASCII digit.
      if (is_typeface(n)) {
        style_.typeface = n;
      } else if (n >= '0' && n <= '9') {
        style_.typeface = static_cast<std::uint8_t>(n - '0');
      } else {
        skip("ESC k " + std::to_string(n));
      }
      break;
    case 'P':
      pitch_ = 10;
      character_width_.reset();
      break;
    case 'M':
      pitch_ = 12;
      character_width_.reset();
      break;
    case 'g':
      if (head_ == PrintHead::nine_pin) {
        skip("ESC g on a 9-pin printer");
      } else {
        pitch_ = 15;
        character_width_.reset();
      }
      break;
    case 'p':
      if (on) {
        style_.proportional = *on == 1;
      }
      break;
    case ascii::shift_in:
      style_.condensed = true;
      break;
    case ascii::shift_out:
      one_line_double_width_ = true;
      break;
    case 'W':
      if (on) {
        style_.double_width = *on == 1;
      }
      break;
    case 'w':
      if (on) {
        style_.double_height = *on == 1;
      }
      break;
    case 'E':
      style_.emphasised = true;
      break;
    case 'F':
      style_.emphasised = false;
      break;
    case 'G':
      style_.double_strike = true;
      break;
    case 'H':
      style_.double_strike = false;
      break;
    case '4':
      style_.italic = true;
      break;
    case '5':
      style_.italic = false;
      break;
    case '-':
      if (on) {
        style_.underline = *on == 1;
      }
      break;
    case 'S':
      if (on) {
        style_.script = *on == 0 ? TextStyle::Script::superscript : TextStyle::Script::subscript;
      }
      break;
    case 'T':
      style_.script = TextStyle::Script::none;
      break;
    case '!':
      pitch_ = (n & 0x01) != 0 ? 12 : 10;
      character_width_.reset();
      style_.proportional = (n & 0x02) != 0;
      style_.condensed = (n & 0x04) != 0;
      style_.emphasised = (n & 0x08) != 0;
      style_.double_strike = (n & 0x10) != 0;
      style_.double_width = (n & 0x20) != 0;
      style_.italic = (n & 0x40) != 0;
      style_.underline = (n & 0x80) != 0;
      break;
    case ' ':
      intercharacter_space_ =
          n * (head_ == PrintHead::nine_pin || !style_.letter_quality ? units_of(1, 120)
                                                                      : units_of(1, 180));
      break;
    case 'l':
      if (const long long at = n * column_width(); at < right_margin_) {
        left_margin_ = at;
        x_ = std::max(x_, left_margin_);
      }
      break;
    case 'Q':
      if (const long long at = n * column_width(); at > left_margin_ && at <= carriage_width_) {
        right_margin_ = at;
        x_ = std::min(x_, right_margin_);
      }
      break;
    case '0':
      line_spacing_ = units_of(1, 8);
      break;
    case '1':
      line_spacing_ = units_of(7, 72);
      break;
    case '2':
      line_spacing_ = units_of(1, 6);
      break;
    case 'A':
      line_spacing_ = n * line_unit(60, 72);
      break;
    case '+':
      line_spacing_ = n * units_of(1, 360);
      break;
    case 'J':
      feed(n * line_unit(180, 216));
      break;
    case 'j':
      feed_backwards(n * line_unit(180, 216));
      break;
    case 'N':
      if (n > 0 && n * line_spacing_ < page_length_) {
        bottom_margin_ = page_length_ - n * line_spacing_;
      }
      break;
    case 'O':
      bottom_margin_.reset();
      break;
    case 't':
      if (n <= 3) {
        table_ = n;
      } else if (n >= '0' && n <= '3') {
        table_ = static_cast<std::uint8_t>(n - '0');
      }
      break;
    case 'R':
      if (n < international_sets) {
        international_set_ = n;
      }
      break;
    case '6':
      upper_controls_printable_ = true;
      break;
    case '7':
      upper_controls_printable_ = false;
      break;
    case 'I':
      if (on) {
        printable_controls_ = *on == 1;
      }
      break;
    default:
      break;  // print direction, paper out, character tables and the like move nothing
  }
}

void PrinterState::apply_sequence(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 2) {
    return;
  }
  const std::span<const std::uint8_t> all(bytes);
  switch (bytes[1]) {
    case '$':
      set_horizontal(left_margin_ + in_defined_units(word_at(all, 2), 60));
      return;
    case 'c':
      // HMI: a character width of n/360 inch, until a pitch is chosen.
      if (const int n = word_at(all, 2); n > 0 && n <= 1080) {
        character_width_ = units_of(n, 360);
      }
      return;
    case 'D': {
      tab_stops_.clear();
      for (int column : ascending_values(all.subspan(2))) {
        tab_stops_.push_back(column * column_width());
      }
      return;
    }
    case 'B': {
      vertical_tabs_.clear();
      for (int line : ascending_values(all.subspan(2))) {
        vertical_tabs_.push_back(line * line_spacing_);
      }
      return;
    }
    case 'C':
      if (bytes[2] == 0) {
        set_page_length(inches_to_units(bytes[3]));
      } else {
        set_page_length(bytes[2] * line_spacing_);
      }
      return;
    case '(':
      apply_extended(bytes[2], {bytes.begin() + 5, bytes.end()});
      return;
    case '?':
      // ESC ? c m gives ESC K, L, Y or Z the 8-dot density m.
      if (const auto at = std::string_view("KLYZ").find(static_cast<char>(bytes[2]));
          at != std::string_view::npos && bytes[3] <= 7) {
        eight_dot_densities_[at] = bytes[3];
      }
      return;
    case 'e':
    case 'f':
    case 'b':
    case ':':
    case 'X':
    case 0x19:
      return;  // known shapes that move nothing here, or only through text (ESC X)
    default:
      skip(command_name(all));
      return;
  }
}

void PrinterState::apply_extended(std::uint8_t command,
                                  const std::vector<std::uint8_t>& parameters) {
  const std::span<const std::uint8_t> p(parameters);
  const auto signed_word = [&](std::size_t at) {
    return static_cast<long long>(static_cast<std::int16_t>(word_at(p, at)));
  };
  const auto units = [&](long long count) { return in_defined_units(count, 360); };
  switch (command) {
    case 'U':
      // m/3600 inch.
      if (p.size() >= 1 && p[0] > 0) {
        defined_unit_ = p[0];
      }
      return;
    case 'C':
      if (p.size() >= 2) {
        set_page_length(units(word_at(p, 0)));
      }
      return;
    case 'c':
      if (p.size() >= 4) {
        const long long top = units(word_at(p, 0));
        const long long bottom = units(word_at(p, 2));
        if (top < bottom && bottom <= page_length_) {
          top_margin_ = top;
          bottom_margin_ = bottom;
          y_ = std::max(y_, page_top_ + top_margin_);
        }
      }
      return;
    case 'V':
    case 'v':
      if (p.size() >= 2) {
        const long long to = command == 'V' ? page_top_ + top_margin_ + units(word_at(p, 0))
                                            : y_ + units(signed_word(0));
        if (to >= y_ - most_upward_move && to >= page_top_ + top_margin_ && to < bottom_limit()) {
          y_ = to;
        }
      }
      return;
    case '$':
      if (p.size() >= 2) {
        set_horizontal(left_margin_ + units(word_at(p, 0)));
      }
      return;
    case '\\':
      // A move in units of 1/(aL + 256 aH) inch.
      if (p.size() >= 4) {
        if (const int per_inch = word_at(p, 0); per_inch > 0) {
          set_horizontal(x_ + in_units_of(signed_word(2), per_inch));
        }
      }
      return;
    case 'r':
      // ESC ( r 02 00 d c: c 0 black, 1 magenta, 2 cyan, 4 yellow.
      if (p.size() >= 2 && p[1] <= static_cast<int>(Ink::green)) {
        ink_ = static_cast<Ink>(p[1]);
      }
      return;
    case 't':
      // ESC ( t 03 00 d1 d2 d3: table d1 becomes the italic table (d2 0) or code page 437 (d2 1,
      // d3 0); other code pages print as 437.
      if (p.size() >= 3 && p[0] <= 3) {
        if (p[1] == 0 || (p[1] == 1 && p[2] == 0)) {
          table_is_italic_[p[0]] = p[1] == 0;
        } else {
          skip("ESC ( t code page " + std::to_string(p[1]) + " " + std::to_string(p[2]));
          table_is_italic_[p[0]] = false;
        }
      }
      return;
    case 'G':
    case 'i':
    case 'e':
    case 'K':
    case '-':
    case '^':
      return;  // graphics mode, microweave, dot size and the like move nothing here
    default:
      skip(command_name(std::vector<std::uint8_t>{ascii::escape, '(', command}));
      return;
  }
}

}  // namespace huetrace::printer
