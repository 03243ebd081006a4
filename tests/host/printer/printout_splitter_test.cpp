// SPDX-License-Identifier: MIT
// Where a growing printer file's printouts end: resets after data, silences, whatever pieces the
// bytes arrive in.
#include "host/printer/printout_splitter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace huetrace::printer {
namespace {

using std::chrono::milliseconds;

std::vector<std::uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The printouts a stream ends, fed in pieces of `piece` bytes.
std::vector<std::size_t> ended_in_pieces(const std::vector<std::uint8_t>& stream,
                                         std::size_t piece) {
  PrintoutSplitter splitter;
  std::vector<std::size_t> ended;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const std::size_t length = std::min(piece, stream.size() - at);
    splitter.take(std::span<const std::uint8_t>(stream).subspan(at, length), ended);
  }
  return ended;
}

struct SplitCase {
  const char* what;
  std::string stream;
  std::vector<std::size_t> ended;
  std::size_t in_hand;
};

TEST(PrintoutSplitter, AResetAfterDataEndsAPrintoutInWhateverPiecesTheBytesArrive) {
  const std::string job = "\r\x1bx1Hello\r\n\x07\x1b@";  // as HT's jobs begin and end
  const std::string image_with_reset_bytes = std::string("\x1b*\x00\x02\x00\x1b@", 7);
  for (const SplitCase& c : {
           SplitCase{"two jobs", job + job, {job.size(), job.size()}, 0},
           SplitCase{"resets before the data are the printout's", "\x1b@\x1b@A\x1b@", {7}, 0},
           SplitCase{"a lone reset ends nothing", "\x1b@", {}, 2},
           SplitCase{
               "a reset's bytes inside a bit image", image_with_reset_bytes + "\x1b@", {9}, 0},
           SplitCase{"data after the last reset waits", job + "more", {job.size()}, 4},
       }) {
    SCOPED_TRACE(c.what);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, c.stream.size()}) {
      EXPECT_EQ(ended_in_pieces(bytes(c.stream), piece), c.ended) << "pieces of " << piece;
    }
    PrintoutSplitter splitter;
    std::vector<std::size_t> ended;
    splitter.take(bytes(c.stream), ended);
    EXPECT_EQ(splitter.bytes_in_hand(), c.in_hand);
  }
}

TEST(PrintoutSplitter, SilenceEndsThePrintoutInHandSoonerAfterAFormFeed) {
  PrintoutSplitter splitter({.idle = milliseconds(3000), .after_form_feed = milliseconds(1000)});
  std::vector<std::size_t> ended;
  EXPECT_FALSE(splitter.silence_ends(milliseconds(10'000))) << "nothing in hand";
  splitter.take(bytes("page"), ended);
  EXPECT_FALSE(splitter.silence_ends(milliseconds(1000)));
  EXPECT_TRUE(splitter.silence_ends(milliseconds(3000)));
  splitter.take(bytes("\f"), ended);
  EXPECT_TRUE(splitter.silence_ends(milliseconds(1000)));
  EXPECT_TRUE(splitter.holds_data());
  EXPECT_EQ(splitter.end_in_hand(), 5u);
  EXPECT_FALSE(splitter.silence_ends(milliseconds(10'000)));
}

TEST(PrintoutSplitter, ACommandCutBySilenceDoesNotSwallowTheNextPrintout) {
  PrintoutSplitter splitter;
  std::vector<std::size_t> ended;
  splitter.take(bytes("A\x1b*"), ended);  // a bit image whose parameters never came
  EXPECT_EQ(splitter.end_in_hand(), 3u);
  splitter.take(bytes("B\x1b@"), ended);
  EXPECT_EQ(ended, (std::vector<std::size_t>{3}));
  EXPECT_FALSE(splitter.holds_data());
}

}  // namespace
}  // namespace huetrace::printer
