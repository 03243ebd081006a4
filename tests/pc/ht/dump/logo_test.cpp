// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pc/ht/dump/private/printer_strings.h"

namespace huetrace {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::initializer_list<int> values) {
  return Bytes(values.begin(), values.end());
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
Bytes ink(int n) {
  return bytes_of({0x1B, 'r', n});
}

// Reads one line of the box: left bar, inks and texts, right bar, CR LF; returns the parts between
// the bars as (ink, text) runs.
struct InkRun {
  int ink;
  Bytes text;
};

std::vector<InkRun> inner_runs(const Bytes& line) {
  std::vector<InkRun> runs;
  EXPECT_EQ(line.front(), 0xBA);
  EXPECT_EQ(Bytes(line.end() - 6, line.end()), bytes_of({0x1B, 'r', 6, 0xBA, 0x0D, 0x0A}));
  for (std::size_t at = 1; at + 6 < line.size();) {
    EXPECT_EQ(line[at], 0x1B);
    EXPECT_EQ(line[at + 1], 'r');
    InkRun run{line[at + 2], {}};
    at += 3;
    while (at + 6 < line.size() && line[at] != 0x1B)
      run.text.push_back(line[at++]);
    runs.push_back(run);
  }
  return runs;
}

// Blocks back to dots: each printed line is two half-lines.
void add_half_lines(const Bytes& artwork, std::vector<std::string>& picture) {
  std::string upper, lower;
  for (std::uint8_t c : artwork) {
    ASSERT_TRUE(c == ' ' || c == 0xDB || c == 0xDF || c == 0xDC) << int{c};
    upper += (c == 0xDB || c == 0xDF) ? '#' : ' ';
    lower += (c == 0xDB || c == 0xDC) ? '#' : ' ';
  }
  picture.push_back(upper);
  picture.push_back(lower);
}

TEST(HeaderBlock, OpensWithThePrinterSetUpAndDrawsTheLogoBox) {
  const auto& block = printer_strings::header_block;
  const Bytes all(block.begin(), block.end() - 1);  // without the mark
  EXPECT_EQ(block.back(), 0x7F);
  const Bytes opening = bytes_of({0x0D, 0x1B, 'x', '1', 0x1B, 'k', '1', 0x1B, 't', '1'}) + ink(6);
  ASSERT_EQ(Bytes(all.begin(), all.begin() + 13), opening);

  std::vector<Bytes> lines;
  Bytes line;
  for (auto it = all.begin() + 13; it != all.end(); ++it) {
    line.push_back(*it);
    if (*it == 0x0A)
      lines.push_back(std::exchange(line, {}));
  }
  ASSERT_TRUE(line.empty()) << "the box ends with its line end";
  ASSERT_EQ(lines.size(), 8u);
  const Bytes bar(34, 0xCD);
  EXPECT_EQ(lines[0], bytes_of({0xC9}) + bar + bytes_of({0xBB, 0x0D, 0x0A}));
  EXPECT_EQ(lines[7], bytes_of({0xC8}) + bar + bytes_of({0xBC, 0x0D, 0x0A}));

  std::vector<std::string> picture;
  std::string maker;
  for (int i = 1; i <= 6; ++i) {
    const std::vector<InkRun> runs = inner_runs(lines[i]);
    ASSERT_EQ(runs.size(), i <= 3 ? 1u : 2u) << "line " << i;
    EXPECT_EQ(runs[0].ink, 2) << "artwork in Cyan";
    EXPECT_EQ(runs[0].text.size(), i <= 3 ? 34u : 22u);
    add_half_lines(runs[0].text, picture);
    if (i > 3) {
      EXPECT_EQ(runs[1].ink, 5) << "maker's text in Orange";
      EXPECT_EQ(runs[1].text.size(), 12u);
      maker += std::string(runs[1].text.begin(), runs[1].text.end()) + "|";
    }
  }
  // The product name in 3-column block letters, two spaces apart after a two-column margin;
  // a blank half-line under the upper word and another over the lower one keep them apart.
  const std::vector<std::string> expected = {
      "  # #  # #  ###  ###              ",  //
      "  # #  # #  #     #               ",  //
      "  ###  # #  ##    #               ",  //
      "  # #  # #  #     #               ",  //
      "  # #  ###  ###   #               ",  //
      "                                  ",  //
      "                      ",              //
      "  ##    #   ###  ###  ",              //
      "  # #  # #  #    #    ",              //
      "  ##   ###  #    ##   ",              //
      "  # #  # #  #    #    ",              //
      "  # #  # #  ###  ###  ",              //
  };
  EXPECT_EQ(picture, expected);
  EXPECT_NE(maker.find("Quillon"), std::string::npos) << maker;
}

TEST(ClosingBlock, NamesTheProductWithOneInkPerLetter) {
  const auto& block = printer_strings::closing_block;
  const Bytes all(block.begin(), block.end() - 1);
  Bytes expected = bytes_of({0x0D, 0x1B, 'r', '0'}) + text("Printed using ");
  const std::string name = "HUETRACE";
  const std::string inks = "21635216";
  for (std::size_t i = 0; i < name.size(); ++i) {
    expected = expected + bytes_of({0x1B, 'r', inks[i], name[i]});
  }
  expected = expected + bytes_of({0x1B, 'r', '0'}) + text(" from Quillon") +
             bytes_of({0x0D, 0x0A, 0x07, 0x1B, 0x40});
  EXPECT_EQ(all, expected);
  EXPECT_EQ(Bytes(all.begin() + printer_strings::closing_tail_at, all.end()),
            bytes_of({0x0D, 0x0A, 0x07, 0x1B, 0x40}));
}

}  // namespace
}  // namespace huetrace
