// SPDX-License-Identifier: MIT
// How text looks in each style: the extent of a letter's dots, from what each style does on the
// paper (a pitch squeezes the letter into its cell, double width and height stretch it, italic
// slants it, emphasis adds a dot to the right, script letters are two thirds tall).
#include <gtest/gtest.h>

#include <set>

#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

struct Extent {
  int left = 0, right = 0, top = 0, bottom = 0;  // inclusive, in dots
  friend bool operator==(const Extent&, const Extent&) = default;
};

std::ostream& operator<<(std::ostream& out, const Extent& e) {
  return out << "x " << e.left << "-" << e.right << ", y " << e.top << "-" << e.bottom;
}

Extent extent_of(const Page& page) {
  Extent e{page.width, -1, page.height, -1};
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (inked(page, x, y)) {
        e = {std::min(e.left, x), std::max(e.right, x), std::min(e.top, y), std::max(e.bottom, y)};
      }
    }
  }
  return e;
}

const Bytes letter_quality = bytes({esc, 'x', 1});

// 'H' fills its cell's letter height: from the plain H, each style's H by the style's rule.
TEST(TextStyles, AStyleShapesTheLetterAsItsRuleSays) {
  const Extent plain = extent_of(strip(cat({letter_quality, text("H")})));
  const int width = plain.right - plain.left + 1;
  const int height = plain.bottom - plain.top + 1;
  const auto styled = [](const Bytes& style) {
    return extent_of(strip(cat({letter_quality, style, text("H")})));
  };
  // 15 an inch: the 18-dot cell squeezed to 12 dots.
  const Extent fifteen = styled(bytes({esc, 'g'}));
  EXPECT_NEAR(fifteen.right - fifteen.left + 1, width * 12 / 18, 1);
  EXPECT_EQ(fifteen.top, plain.top);
  EXPECT_EQ(fifteen.bottom, plain.bottom);
  // Double width: twice as wide, as tall.
  const Extent wide = styled(bytes({esc, 'W', 1}));
  EXPECT_NEAR(wide.right - wide.left + 1, 2 * width, 1);
  EXPECT_EQ(wide.bottom, plain.bottom);
  // Double height: as wide, twice as tall, from the same top.
  const Extent tall = styled(bytes({esc, 'w', 1}));
  EXPECT_EQ(tall.right - tall.left, plain.right - plain.left);
  EXPECT_NEAR(tall.bottom - tall.top + 1, 2 * height, 1);
  // Emphasised: one dot more to the right.
  EXPECT_EQ(styled(bytes({esc, 'E'})),
            (Extent{plain.left, plain.right + 1, plain.top, plain.bottom}));
  // Italic: the top leans right, the baseline stays.
  const Extent italic = styled(bytes({esc, '4'}));
  EXPECT_GT(italic.right, plain.right + 2);
  EXPECT_EQ(italic.bottom, plain.bottom);
  // Superscript: two thirds tall from the top; subscript: two thirds tall and lower.
  const Extent super = styled(bytes({esc, 'S', 0}));
  const Extent sub = styled(bytes({esc, 'S', 1}));
  EXPECT_NEAR(super.bottom - super.top + 1, height * 2 / 3, 1);
  EXPECT_LT(super.top, plain.top);
  EXPECT_GT(sub.bottom, super.bottom + 5);
  // Underline: a line under the whole cell.
  const Extent underlined = styled(bytes({esc, '-', 1}));
  EXPECT_EQ(underlined.left, 0);
  EXPECT_EQ(underlined.right, dots_per_inch / 10 - 1);
  EXPECT_GT(underlined.bottom, plain.bottom);
}

TEST(TextStyles, DoubleStrikePrintsTwiceDarkerAndDraftDiffersFromLetterQuality) {
  const Page once = strip(cat({letter_quality, text("H")}));
  const Page twice = strip(cat({letter_quality, bytes({esc, 'G'}), text("H")}));
  ASSERT_EQ(extent_of(once), extent_of(twice));
  const Extent e = extent_of(once);
  int darker = 0;
  for (int y = e.top; y <= e.bottom; ++y) {
    for (int x = e.left; x <= e.right; ++x) {
      EXPECT_EQ(inked(once, x, y), inked(twice, x, y));
      darker += darkness(twice.pixel(x, y)) > darkness(once.pixel(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(darker, 0);
  EXPECT_NE(strip(text("Ag")).rgb(), strip(cat({letter_quality, text("Ag")})).rgb());
}

TEST(TextStyles, MasterSelectSetsEveryStyleAtOnce) {
  // ESC ! with emphasis and double width prints as ESC E and ESC W 1 do; ESC ! 0 is plain again.
  EXPECT_EQ(strip(cat({letter_quality, bytes({esc, '!', 0x28}), text("Hi")})).rgb(),
            strip(cat({letter_quality, bytes({esc, 'E', esc, 'W', 1}), text("Hi")})).rgb());
  EXPECT_EQ(strip(cat({letter_quality, bytes({esc, '!', 0x28, esc, '!', 0}), text("Hi")})).rgb(),
            strip(cat({letter_quality, text("Hi")})).rgb());
}

// ESC k chooses the face letter quality prints in: Roman at power-on and after ESC @; draft keeps
// its own letters, and a number no printer has leaves the face as it was.
TEST(Typefaces, EachFacePrintsItsOwnLettersInLetterQualityOnly) {
  const auto in_face = [](int face) { return bytes({esc, 'x', 1, esc, 'k', face}); };
  const std::string letters = "AgW&";
  std::set<std::vector<std::uint8_t>> faces;
  for (int face = 0; face <= 4; ++face) {
    faces.insert(strip(cat({in_face(face), text(letters)})).rgb());
  }
  EXPECT_EQ(faces.size(), 5u) << "Roman, Sans Serif, Courier, Prestige and Script print alike";

  struct Case {
    const char* what;
    Bytes stream;
    Bytes same_as;
  };
  const std::vector<Case> cases = {
      {"Roman at power-on", letter_quality, in_face(0)},
      {"ESC @ returns to Roman", cat({in_face(2), bytes({esc, '@', esc, 'x', 1})}), in_face(0)},
      {"draft ignores the face", bytes({esc, 'k', 4}), bytes({esc, 'k', 2})},
      {"the face chosen in draft prints in letter quality", bytes({esc, 'k', 2, esc, 'x', 1}),
       in_face(2)},
      {"the ASCII digit chooses as the number does", bytes({esc, 'x', 1, esc, 'k', '2'}),
       in_face(2)},
      {"a number no printer has keeps the face", cat({in_face(2), bytes({esc, 'k', 20})}),
       in_face(2)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(strip(cat({c.stream, text(letters)})).rgb() ==
                strip(cat({c.same_as, text(letters)})).rgb())
        << c.what;
  }
  EXPECT_EQ(print(cat({in_face(20), text("A")})).skipped_commands.size(), 1u);
}

// A proportional font's wide letters are squeezed into the cell, so fixed pitch stays fixed; what
// a face's font lacks comes from the sans-serif face rather than printing as a space.
TEST(Typefaces, WideLettersFitTheCellAndMissingOnesComeFromSansSerif) {
  for (int face = 0; face <= 4; ++face) {
    const Extent m = extent_of(strip(cat({bytes({esc, 'x', 1, esc, 'k', face}), text("M")})));
    EXPECT_GE(m.left, 0) << "face " << face;
    EXPECT_LT(m.right, dots_per_inch / 10) << "face " << face;
    // The won sign of the Korean set, which not every face's font has.
    const Page won = strip(cat({bytes({esc, 'x', 1, esc, 'k', face, esc, 'R', 13}), text("\\")}));
    EXPECT_GT(won.palette.size(), 1u) << "face " << face << " prints no won sign";
  }
}

// In proportional spacing each character moves the head by its own width, whatever the pitch and
// condensed; double width doubles it and the intercharacter space (1/180 inch in letter quality)
// comes on top. The head's place is shown by a bar of all 24 pins printed there.
TEST(ProportionalSpacing, EachCharacterMovesTheHeadByItsOwnWidth) {
  const auto head_after = [](const Bytes& stream) {
    const Page page = strip(cat({bytes({esc, 'x', 1}), stream, bit_image(39, {all_pins})}));
    for (int x = 0; x < page.width; ++x) {
      if (inked(page, x, 0) && inked(page, x, 23) && inked(page, x, 12) && inked(page, x, 1)) {
        return x * 2;  // in 1/360 inch
      }
    }
    return -1;
  };
  const Bytes proportional = bytes({esc, 'p', 1});
  const int narrow = head_after(cat({proportional, text("iiii")}));
  const int wide = head_after(cat({proportional, text("MMMM")}));
  EXPECT_LT(narrow, wide);
  EXPECT_LT(narrow, 4 * 36) << "narrower than 10 an inch";
  const int two = head_after(cat({proportional, text("ab")}));

  struct Case {
    const char* what;
    Bytes stream;
    int at;  // 1/360 inch
  };
  const std::vector<Case> cases = {
      {"ESC p 0: the pitch again", cat({proportional, bytes({esc, 'p', 0}), text("ab")}), 72},
      {"ESC ! 2 is proportional", cat({bytes({esc, '!', 2}), text("ab")}), two},
      {"the pitch changes nothing", cat({bytes({esc, 'M'}), proportional, text("ab")}), two},
      {"condensed changes nothing", cat({bytes({0x0F}), proportional, text("ab")}), two},
      {"double width doubles", cat({bytes({esc, 'W', 1}), proportional, text("ab")}), 2 * two},
      {"intercharacter space on top", cat({bytes({esc, ' ', 3}), proportional, text("ab")}),
       two + 2 * 6},
      {"both doubled", cat({bytes({esc, ' ', 3, esc, 'W', 1}), proportional, text("ab")}),
       2 * (two + 2 * 6)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(head_after(c.stream), c.at) << c.what;
  }
}

}  // namespace
}  // namespace huetrace::printer::testing

namespace huetrace::printer::testing {
namespace {

// Which character a byte prints, shown by the dots it leaves: each case's stream prints as the
// other stream does.
TEST(CharacterTables, ABytePrintsTheCharacterItsTableAndSetGive) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes same_as;
  };
  const std::vector<Case> cases = {
      {"ESC R 2, Germany: [ is Ä", bytes({esc, 'R', 2, '[', '{'}), bytes({0x8E, 0x84})},
      {"ESC R 3, UK: # is £", bytes({esc, 'R', 3, '#'}), bytes({0x9C})},
      {"ESC R 0 is ASCII again", bytes({esc, 'R', 2, esc, 'R', 0, '['}), bytes({'['})},
      {"ESC t 0: the italic table", bytes({esc, 't', 0, 0xC8, 0xE9}), bytes({esc, '4', 'H', 'i'})},
      {"ESC t 1: code page 437", bytes({esc, 't', 0, esc, 't', '1', 0xC8}), bytes({0xC8})},
      {"ESC ( t puts the italic table in place 1",
       bytes({esc, '(', 't', 3, 0, 1, 0, 0, esc, 't', 1, 0xC8}), bytes({esc, '4', 'H'})},
      {"italic letters take the international set", bytes({esc, 't', 0, esc, 'R', 2, 0xDB}),
       bytes({esc, '4', 0x8E})},
      {"ESC 7: 0x80-0x9F are control codes", bytes({esc, '7', 0x82, 'A'}), bytes({'A'})},
      {"ESC 6: printable again", bytes({esc, '7', esc, '6', 0x82}), bytes({0x82})},
      {"ESC I 1: a control code's picture, 0x15 the section sign", bytes({esc, 'I', 1, 0x15}),
       bytes({esc, 'R', 1, ']'})},
      {"ESC I 0: control codes again", bytes({esc, 'I', 1, esc, 'I', 0, 0x15, 'A'}), bytes({'A'})},
      {"without ESC I a control code prints nothing", bytes({0x03, 'A'}), bytes({'A'})},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(strip(cat({letter_quality, c.stream})).rgb() ==
                strip(cat({letter_quality, c.same_as})).rgb())
        << c.what;
  }
}

TEST(CharacterTables, CharactersBeyondCodePage437PrintTheirOwnGlyphs) {
  // Denmark I's \ is Ø, Korea's \ is the won sign: neither is in code page 437.
  const Page slash = strip(cat({letter_quality, text("\\")}));
  for (int set : {4, 13}) {
    const Page page = strip(cat({letter_quality, bytes({esc, 'R', set, '\\'})}));
    EXPECT_NE(page.rgb(), slash.rgb()) << "set " << set;
    EXPECT_FALSE(page.palette.size() == 1) << "set " << set << " prints nothing";
  }
}

}  // namespace
}  // namespace huetrace::printer::testing
