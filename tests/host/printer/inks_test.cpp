// SPDX-License-Identifier: MIT
// Ribbon colours on white paper, and ink over ink.
#include <gtest/gtest.h>

#include <functional>

#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

Bytes dot_in_ink(int n) {
  return cat({bytes({esc, 'r', n}), bit_image(39, {{0x80, 0, 0}})});
}
Rgb colour_of_dot(const Bytes& stream) {
  return strip(stream).pixel(0, 0);
}

TEST(Inks, EachRibbonColourPrintsItsHue) {
  struct Case {
    int n;
    const char* name;
    std::function<bool(Rgb)> looks_right;
  };
  const std::vector<Case> cases = {
      {0, "black", [](Rgb c) { return c.red < 80 && c.green < 80 && c.blue < 80; }},
      {1, "magenta", [](Rgb c) { return c.red > 150 && c.green < 90 && c.blue > c.green + 40; }},
      {2, "cyan", [](Rgb c) { return c.red < 90 && c.green > 100 && c.blue > 150; }},
      {3, "violet", [](Rgb c) { return c.blue > c.green + 40 && c.red > c.green && c.blue < 220; }},
      {4, "yellow", [](Rgb c) { return c.red > 200 && c.green > 180 && c.blue < 80; }},
      {5, "orange",
       [](Rgb c) { return c.red > 200 && c.green > 80 && c.green < 180 && c.blue < 80; }},
      {6, "green", [](Rgb c) { return c.green > c.red + 50 && c.green > c.blue + 40; }},
  };
  for (const Case& c : cases) {
    const Rgb colour = colour_of_dot(dot_in_ink(c.n));
    EXPECT_TRUE(c.looks_right(colour))
        << c.name << ": " << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue};
  }
}

// A ribbon has the colours 0 to 6, as byte values or as ASCII digits (the closing line's form).
TEST(Inks, DigitsAndBytesSelectTheSameRibbonColour) {
  for (int n = 0; n <= 6; ++n) {
    const Printout digit = print(cat({bytes({esc, 'r', 0}), dot_in_ink('0' + n)}));
    EXPECT_EQ(digit.pages.at(0).pixel(0, 0), colour_of_dot(dot_in_ink(n))) << n;
    EXPECT_TRUE(digit.ignored_inks.empty()) << n;
  }
}

// Any other value, such as the 7 (Brown) and 8 (White) of a text dump's colour map, leaves the
// ink as it was, and the printout counts it.
TEST(Inks, AValueThatIsNoRibbonColourKeepsTheInkAndIsCounted) {
  const Rgb cyan = colour_of_dot(dot_in_ink(2));
  for (const int value : {7, 8, int{'7'}, int{'8'}, 9, int{'/'}, 0xFF}) {
    const Bytes stream = cat({bytes({esc, 'r', 2}), dot_in_ink(value), dot_in_ink(value)});
    const Printout printout = print(stream);
    EXPECT_EQ(printout.pages.at(0).pixel(0, 0), cyan) << value;
    EXPECT_EQ(printout.ignored_inks,
              (std::vector<IgnoredInkSelection>{{static_cast<std::uint8_t>(value), 2}}))
        << value;
  }
  const Printout mixed = print(cat({dot_in_ink(8), dot_in_ink(7), dot_in_ink(8), dot_in_ink(4)}));
  EXPECT_EQ(mixed.ignored_inks, (std::vector<IgnoredInkSelection>{{7, 1}, {8, 2}}));
  EXPECT_EQ(describe({7, 25}),
            "ESC r 07h is not a ribbon colour (0 to 6): a printer ignores it; 25 times");
  EXPECT_EQ(describe({0x38, 1}),
            "ESC r 38h is not a ribbon colour (0 to 6): a printer ignores it; once");
  EXPECT_TRUE(print(dot_in_ink(6)).ignored_inks.empty());
}

// Ribbons mix subtractively: a second pass lets through only what both inks let through.
TEST(Inks, InkOverInkMixesAndDarkens) {
  struct Case {
    int first, second;
    const char* mixture;
    std::function<bool(Rgb)> looks_right;
  };
  const std::vector<Case> cases = {
      {2, 4, "cyan over yellow: green",
       [](Rgb c) { return c.green > c.red + 60 && c.green > c.blue + 60; }},
      {1, 4, "magenta over yellow: red",
       [](Rgb c) { return c.red > c.green + 100 && c.red > c.blue + 60; }},
      {1, 2, "magenta over cyan: blue-violet",
       [](Rgb c) { return c.blue > c.red && c.blue > c.green; }},
      {4, 4, "yellow twice: a deeper yellow",
       [](Rgb c) { return c.red > c.blue + 100 && c.green > c.blue + 100; }},
  };
  for (const Case& c : cases) {
    const Rgb first = colour_of_dot(dot_in_ink(c.first));
    const Rgb second = colour_of_dot(dot_in_ink(c.second));
    const Rgb both = colour_of_dot(cat({dot_in_ink(c.first), bytes({cr}), dot_in_ink(c.second)}));
    EXPECT_TRUE(c.looks_right(both)) << c.mixture;
    EXPECT_LE(both.red, std::min(first.red, second.red)) << c.mixture;
    EXPECT_LE(both.green, std::min(first.green, second.green)) << c.mixture;
    EXPECT_LE(both.blue, std::min(first.blue, second.blue)) << c.mixture;
    EXPECT_GT(darkness(both), std::max(darkness(first), darkness(second))) << c.mixture;
  }
}

}  // namespace
}  // namespace huetrace::printer::testing
