// SPDX-License-Identifier: MIT
// Where the head goes, from the rules of the ESC/P and ESC/P2 command reference: each case is a
// stream and the place, in 1/360 inch, where the next character would be printed.
#include <gtest/gtest.h>

#include "host/printer/escp.h"
#include "host/printer/private/printer_state.h"
#include "platform/ascii.h"
#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

constexpr std::uint8_t ht = ascii::tab;
constexpr std::uint8_t vt = ascii::vertical_tab;
constexpr std::uint8_t ff = ascii::form_feed;
constexpr std::uint8_t so = ascii::shift_out;
constexpr std::uint8_t si = ascii::shift_in;
constexpr std::uint8_t dc2 = ascii::device_control_2;

struct Position {
  long long x = 0;  // 1/360 inch from the left edge of the printable width
  long long y = 0;  // 1/360 inch from the top of the paper
  friend bool operator==(const Position&, const Position&) = default;
};

std::ostream& operator<<(std::ostream& out, const Position& p) {
  return out << "(" << p.x << ", " << p.y << ")/360";
}

// The stream through the state; a character advances the head as the printer would.
PrinterState run(const Bytes& stream, const PageOptions& options) {
  PrinterState state(options);
  for (const Command& command : parse(stream)) {
    if (!state.apply(command) && std::holds_alternative<Text>(command)) {
      state.place();
    }
  }
  return state;
}

Position next_character(const Bytes& stream, PageOptions options = {}) {
  PrinterState state = run(stream, options);
  const Placement at = state.place();
  constexpr long long per_360 = units_per_inch / 360;
  return {at.x / per_360, at.y / per_360};
}

struct Case {
  const char* what;
  Bytes stream;
  Position expected;
};

void check(const std::vector<Case>& cases, const PageOptions& options = {}) {
  for (const Case& c : cases) {
    EXPECT_EQ(next_character(c.stream, options), c.expected) << c.what;
  }
}

Bytes esc_paren(char command, std::initializer_list<int> parameters) {
  Bytes out = bytes({esc, '(', command, static_cast<int>(parameters.size()), 0});
  for (int p : parameters) {
    out.push_back(static_cast<std::uint8_t>(p));
  }
  return out;
}

TEST(TextPosition, PitchesAndWidths) {
  check({
      {"10 cpi at power-on", text("AB"), {72, 0}},
      {"12 cpi", cat({bytes({esc, 'M'}), text("AB")}), {60, 0}},
      {"15 cpi", cat({bytes({esc, 'g'}), text("AB")}), {48, 0}},
      {"back to 10 cpi", cat({bytes({esc, 'g', esc, 'P'}), text("AB")}), {72, 0}},
      {"condensed 10 cpi is 17.14 cpi", cat({bytes({si}), text("AB")}), {42, 0}},
      {"condensed by ESC SI", cat({bytes({esc, si}), text("AB")}), {42, 0}},
      {"condensed 12 cpi is 20 cpi", cat({bytes({esc, 'M', si}), text("AB")}), {36, 0}},
      {"condensed 15 cpi stays 15", cat({bytes({esc, 'g', si}), text("AB")}), {48, 0}},
      {"DC2 ends condensed", cat({bytes({si, dc2}), text("AB")}), {72, 0}},
      {"double width", cat({bytes({esc, 'W', 1}), text("AB")}), {144, 0}},
      {"double width by ASCII digit", cat({bytes({esc, 'W', '1'}), text("A")}), {72, 0}},
      {"SO doubles one line", cat({bytes({so}), text("A"), bytes({cr})}), {0, 0}},
      {"SO ends at the line feed", cat({bytes({so}), text("A"), bytes({lf}), text("A")}), {36, 60}},
      {"ESC ! 12 cpi, condensed, double width",
       cat({bytes({esc, '!', 0x01 | 0x04 | 0x20}), text("A")}),
       {36, 0}},
      {"ESC ! 0 is 10 cpi", cat({bytes({esc, 'M', esc, '!', 0}), text("A")}), {36, 0}},
      {"intercharacter space 1/120 in draft", cat({bytes({esc, ' ', 3}), text("AB")}), {90, 0}},
      {"intercharacter space 1/180 in letter quality",
       cat({bytes({esc, 'x', 1, esc, ' ', 3}), text("AB")}),
       {84, 0}},
      {"intercharacter space doubles with the width",
       cat({bytes({esc, 'x', 1, esc, ' ', 3, esc, 'W', 1}), text("A")}),
       {84, 0}},
      {"ESC c sets the width in 1/360", cat({bytes({esc, 'c', 30, 0}), text("AB")}), {60, 0}},
      {"a pitch command ends ESC c", cat({bytes({esc, 'c', 30, 0, esc, 'P'}), text("A")}), {36, 0}},
  });
}

TEST(TextPosition, HorizontalMoves) {
  check({
      {"CR goes to the left margin", cat({text("AB"), bytes({cr})}), {0, 0}},
      {"BS goes back a character", cat({text("AB"), bytes({bs})}), {36, 0}},
      {"BS stops at the left margin", bytes({bs}), {0, 0}},
      {"HT to the default stop every 8 characters", cat({text("A"), bytes({ht})}), {288, 0}},
      {"HT to a stop of ESC D",
       cat({bytes({esc, 'D', 3, 20, 0}), text("AAAA"), bytes({ht})}),
       {720, 0}},
      {"ESC D stops in the pitch of their time",
       cat({bytes({esc, 'M', esc, 'D', 6, 0, esc, 'P', ht})}),
       {180, 0}},
      {"HT past the last stop stays",
       cat({bytes({esc, 'D', 2, 0}), text("AAA"), bytes({ht})}),
       {108, 0}},
      {"ESC D NUL clears the stops", bytes({esc, 'D', 0, ht}), {0, 0}},
      {"ESC D ends at a value not above the last", bytes({esc, 'D', 4, 2, 9, 0, ht, ht}), {144, 0}},
      {"ESC $ in 1/60 from the left margin", bytes({esc, '$', 30, 0}), {180, 0}},
      {"ESC $ beyond the right margin is ignored",
       cat({text("A"), bytes({esc, '$', 0xE1, 1})}),
       {36, 0}},
      {"ESC \\ in 1/120 in draft", bytes({esc, '\\', 12, 0}), {36, 0}},
      {"ESC \\ in 1/180 in letter quality", bytes({esc, 'x', 1, esc, '\\', 18, 0}), {36, 0}},
      {"ESC \\ backwards", cat({text("AA"), bytes({esc, '\\', 0xF4, 0xFF})}), {36, 0}},
      {"ESC ( U sets the unit of ESC $",
       cat({esc_paren('U', {10}), bytes({esc, '$', 90, 0})}),
       {90, 0}},
      {"ESC ( U sets the unit of ESC \\",
       cat({esc_paren('U', {20}), bytes({esc, '\\', 90, 0})}),
       {180, 0}},
      {"ESC ( $ in the defined unit",
       cat({esc_paren('U', {10}), esc_paren('$', {44, 1})}),
       {300, 0}},
      {"ESC ( \\ in its own unit",
       cat({text("A"), esc_paren('\\', {0xA0, 0x05, 0x68, 0x01})}),
       {126, 0}},
      {"ESC l: left margin in columns",
       cat({bytes({esc, 'l', 5}), text("A"), bytes({cr})}),
       {180, 0}},
      {"ESC l in 12 cpi", bytes({esc, 'M', esc, 'l', 6, cr}), {180, 0}},
      {"ESC $ counts from the left margin", bytes({esc, 'l', 5, esc, '$', 60, 0}), {540, 0}},
      {"HT counts from the left margin", bytes({esc, 'l', 5, cr, ht}), {468, 0}},
      {"ESC Q: a line ends at the right margin", cat({bytes({esc, 'Q', 3}), text("AAA")}), {0, 60}},
      {"a line wraps only when the next character would not fit",
       cat({bytes({esc, 'Q', 3}), text("AA")}),
       {72, 0}},
      {"the wrapped line starts at the left margin",
       cat({bytes({esc, 'l', 1, esc, 'Q', 3, cr}), text("AA")}),
       {36, 60}},
      {"a full 8-inch line wraps", text(std::string(80, 'A')), {0, 60}},
  });
}

TEST(TextPosition, WideCarriageHolds136Columns) {
  PageOptions wide;
  wide.wide_carriage = true;
  check({{"136 columns fit", text(std::string(135, 'A')), {135 * 36, 0}},
         {"the 137th wraps", text(std::string(136, 'A')), {0, 60}}},
        wide);
}

TEST(TextPosition, VerticalMoves) {
  check({
      {"LF feeds 1/6 inch at power-on", bytes({lf}), {0, 60}},
      {"ESC 0: 1/8 inch", bytes({esc, '0', lf}), {0, 45}},
      {"ESC 2: 1/6 inch", bytes({esc, '0', esc, '2', lf}), {0, 60}},
      {"ESC 3: n/180", bytes({esc, '3', 24, lf}), {0, 48}},
      {"ESC A: n/60", bytes({esc, 'A', 10, lf}), {0, 60}},
      {"ESC +: n/360", bytes({esc, '+', 50, lf}), {0, 50}},
      {"ESC J: n/180, the column kept", cat({text("A"), bytes({esc, 'J', 90})}), {36, 180}},
      {"ESC j: back n/180", bytes({esc, 'J', 90, esc, 'j', 30}), {0, 120}},
      {"ESC j stops at the top of the page", bytes({esc, 'J', 30, esc, 'j', 90}), {0, 0}},
      {"VT with no tabs is a line feed", cat({text("A"), bytes({vt})}), {0, 60}},
      {"VT to a tab of ESC B", bytes({esc, 'B', 2, 5, 0, lf, lf, lf, vt}), {0, 300}},
      {"ESC B tabs in the spacing of their time",
       bytes({esc, '0', esc, 'B', 4, 0, esc, '2', vt}),
       {0, 180}},
      {"VT past the last tab goes to the next page",
       bytes({esc, 'B', 2, 0, lf, lf, lf, vt}),
       {0, 3960}},
      {"FF goes to the next page", cat({text("A"), bytes({ff})}), {0, 3960}},
      {"FF from a page's top goes to the next", bytes({lf, ff, ff}), {0, 7920}},
      {"ESC C n: a page of n lines", bytes({esc, 'C', 12, ff}), {0, 720}},
      {"ESC C NUL n: a page of n inches", bytes({esc, 'C', 0, 4, ff, ff}), {0, 2880}},
      {"ESC C where the head is makes its top", bytes({lf, esc, 'C', 12, ff}), {0, 780}},
      {"ESC ( C shorter than a dot is ignored",
       cat({esc_paren('U', {10}), esc_paren('C', {1, 0}), bytes({ff})}),
       {0, 3960}},
      {"ESC ( C in the defined unit",
       cat({esc_paren('U', {10}), esc_paren('C', {0x40, 0x06}), bytes({ff})}),
       {0, 1600}},
      {"ESC N: a line feed into the skip goes to the next page",
       cat({bytes({esc, 'C', 12, esc, 'N', 2}), Bytes(10, lf)}),
       {0, 720}},
      {"ESC N: lines above the skip",
       cat({bytes({esc, 'C', 12, esc, 'N', 2}), Bytes(9, lf)}),
       {0, 540}},
      {"ESC O ends the skip",
       cat({bytes({esc, 'C', 12, esc, 'N', 2, esc, 'O'}), Bytes(10, lf)}),
       {0, 600}},
      {"ESC ( c: the page starts at its top margin",
       cat({esc_paren('U', {10}), esc_paren('c', {90, 0, 0x10, 0x0E}), bytes({ff})}),
       {0, 3960 + 90}},
      {"ESC ( c: past the bottom margin is the next page",
       cat({esc_paren('U', {10}), esc_paren('c', {90, 0, 0xB4, 0}), bytes({lf, lf})}),
       {0, 3960 + 90}},
      {"ESC ( V from the top margin",
       cat({esc_paren('U', {10}), esc_paren('c', {90, 0, 0x10, 0x0E}), esc_paren('V', {100, 0})}),
       {0, 190}},
      {"ESC ( v relative", cat({bytes({lf}), esc_paren('v', {0x2C, 0x01})}), {0, 60 + 300}},
      {"ESC ( v up to 179/360", cat({Bytes(6, lf), esc_paren('v', {0x4D, 0xFF})}), {0, 360 - 179}},
      {"ESC ( v further up is ignored",
       cat({Bytes(6, lf), esc_paren('v', {0x4C, 0xFF})}),
       {0, 360}},
  });
}

TEST(TextPosition, ResetRestoresThePowerOnSettings) {
  check({
      {"pitch, spacing and margins",
       bytes({esc, 'M', esc, '0', esc, 'l', 5, esc, '@', 'A', lf, 'A'}),
       {36, 60}},
      {"the unit", cat({esc_paren('U', {20}), bytes({esc, '@', esc, '$', 6, 0})}), {36, 0}},
  });
}

TEST(TextPosition, NinePinFeedsIn216thsAnd72nds) {
  PageOptions nine;
  nine.head = PrintHead::nine_pin;
  check(
      {
          {"ESC 3: n/216", bytes({esc, '3', 36, lf}), {0, 60}},
          {"ESC A: n/72", bytes({esc, 'A', 12, lf}), {0, 60}},
          {"ESC 1: 7/72", bytes({esc, '1', lf, lf, lf, lf, lf, lf}), {0, 210}},
          {"ESC J: n/216", bytes({esc, 'J', 108}), {0, 180}},
          {"ESC \\ in 1/120 also in letter quality",
           bytes({esc, 'x', 1, esc, '\\', 12, 0}),
           {36, 0}},
          {"no 15 cpi", cat({bytes({esc, 'g'}), text("A")}), {36, 0}},
      },
      nine);
}

TEST(TextPosition, PagesAreReportedAsTheHeadReachesThem) {
  PrinterState state = run(cat({bytes({esc, 'C', 12}), Bytes(25, lf)}), {});
  EXPECT_EQ(state.take_new_pages(), (std::vector<long long>{units_of(2, 1), units_of(4, 1)}));
  EXPECT_TRUE(state.take_new_pages().empty());
}

}  // namespace
}  // namespace huetrace::printer::testing
