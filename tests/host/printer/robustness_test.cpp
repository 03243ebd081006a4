// SPDX-License-Identifier: MIT
// Streams of any bytes: random, cut anywhere, full of commands with wild parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "host/printer/escp.h"
#include "tests/host/printer/printer_stream_fuzz_target.h"
#include "tests/host/printer/printout_test_support.h"

namespace huetrace::printer::testing {
namespace {

void expect_sound(const Printout& printout, const Bytes& stream) {
  ASSERT_FALSE(printout.pages.empty());
  for (const Page& page : printout.pages) {
    ASSERT_EQ(page.width, 8 * 180);
    ASSERT_GT(page.height, 0);
    ASSERT_EQ(page.pixels.size(), static_cast<std::size_t>(page.width) * page.height);
    ASSERT_TRUE(std::all_of(page.pixels.begin(), page.pixels.end(),
                            [&](std::uint16_t colour) { return colour < page.palette.size(); }));
  }
  const std::vector<Command> commands = parse(stream);
  const bool ends_inside_a_command =
      !commands.empty() && std::holds_alternative<Truncated>(commands.back());
  ASSERT_EQ(printout.truncated, ends_inside_a_command);
}

// Random bytes, weighted towards ESC, the command bytes and the controls, so that commands with
// random parameters (huge counts, unknown densities, lists without an end) come up often.
Bytes random_stream(std::mt19937& random, std::size_t length) {
  static const Bytes likely =
      text("\x1B\x1B\x1B\x1B*\\3rx@KL(DbC+AJ\r\n\b\x07\x0C\xDB\xC9^.?UVvcC$NltRIW!w-\x0B\x09\x0E");
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, likely.size() - 1);
  Bytes stream(length);
  for (auto& b : stream) {
    b = any_byte(random) < 96 ? likely[pick(random)] : static_cast<std::uint8_t>(any_byte(random));
  }
  return stream;
}

TEST(Robustness, RandomStreamsPrintWithoutFault) {
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::size_t> length(0, 3000);
  for (int round = 0; round < 300; ++round) {
    const Bytes stream = random_stream(random, length(random));
    expect_sound(render_fuzz_input(stream).value(), stream);
    expect_sound(render_fuzz_input(stream, PrintHead::nine_pin).value(), stream);
  }
}

TEST(Robustness, AStreamCutAtAnyByteStillPrints) {
  const Bytes stream = cat({bytes({cr, esc, 'x', '1', esc, 'r', 6}), text("\xC9\xCD\xBB"),
                            bytes({esc, '3', 24, esc, 'r', 2, cr, esc, 0x5C, 8, 0}),
                            bit_image(39, {all_pins, {1, 2, 3}}), bytes({cr, lf}),
                            bit_image(38, {all_pins}), text("\r\x1Br0HT\x1B@")});
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    const Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
    expect_sound(render_fuzz_input(part).value(), part);
  }
}

TEST(Robustness, TheFuzzEntryReachesTheParserAndThePaper) {
  EXPECT_TRUE(render_fuzz_input({}).value().blank);
  EXPECT_FALSE(render_fuzz_input(bit_image(39, {all_pins})).value().blank);
  EXPECT_TRUE(render_fuzz_input(bytes({esc, '*', 39, 9})).value().truncated);
}

}  // namespace
}  // namespace huetrace::printer::testing
