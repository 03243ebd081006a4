// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/printer/escp.h"

namespace huetrace::printer {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t esc = 0x1B;

Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

TEST(EscpParser, TypesTheCommandsOfADump) {
  const Bytes stream =
      bytes({0x0D, esc, 'x',  '1',  esc,  'k', '1', esc,  't', '1',  esc,  'r',  0x06, 0xC9, 'A',
             0x08, 'A', 0x0D, 0x0A, 0x07, esc, '3', 0x18, esc, 0x5C, 0x04, 0x01, esc,  '*',  39,
             2,    0,   0x80, 0x7F, 0x01, 0,   0,   0x1B, esc, 'r',  '5',  esc,  '@'});
  // The bit image's data holds 0x7F and an ESC byte, which are data, not commands.
  const std::vector<Command> expected = {
      CarriageReturn{},  Setting{'x', '1'}, Setting{'k', '1'},
      Setting{'t', '1'}, SelectInk{6},      Text{0xC9},
      Text{'A'},         Backspace{},       Text{'A'},
      CarriageReturn{},  LineFeed{},        Bell{},
      LineSpacing{24},   Skip{0x104},       BitImage{39, 2, {0x80, 0x7F, 0x01, 0, 0, 0x1B}},
      SelectInk{'5'},    Reset{},
  };
  EXPECT_EQ(parse(stream), expected);
}

// Commands the model does not draw are still skipped whole: the 'A' after each one is text.
TEST(EscpParser, SkipsCommandsItDoesNotDrawWithoutLosingStep) {
  struct Case {
    const char* what;
    Bytes command;
    Command expected;
  };
  const std::vector<Case> cases = {
      {"ESC $ absolute position", bytes({esc, '$', 'A', 'A'}),
       Unknown{bytes({esc, '$', 'A', 'A'})}},
      {"ESC ( extended, counted", bytes({esc, '(', 'U', 1, 0, 'A'}),
       Unknown{bytes({esc, '(', 'U', 1, 0, 'A'})}},
      {"ESC D tab list to NUL", bytes({esc, 'D', 8, 'A', 0}),
       Unknown{bytes({esc, 'D', 8, 'A', 0})}},
      {"ESC b channel and list", bytes({esc, 'b', 1, 'A', 0}),
       Unknown{bytes({esc, 'b', 1, 'A', 0})}},
      {"ESC C lines", bytes({esc, 'C', 'A'}), Unknown{bytes({esc, 'C', 'A'})}},
      {"ESC C NUL inches", bytes({esc, 'C', 0, 'A'}), Unknown{bytes({esc, 'C', 0, 'A'})}},
      {"ESC K 8-dot image", bytes({esc, 'K', 2, 0, 'A', 'A'}), BitImage{0, 2, {'A', 'A'}, 'K'}},
      {"ESC * 8-dot density", bytes({esc, '*', 1, 1, 0, 'A'}), BitImage{1, 1, {'A'}}},
      {"ESC * 72 columns an inch", bytes({esc, '*', 5, 1, 0, 'A'}), BitImage{5, 1, {'A'}}},
      {"ESC * unknown density", bytes({esc, '*', 8, 1, 0}), Unknown{bytes({esc, '*', 8, 1, 0})}},
      {"ESC ^ 9-dot image", bytes({esc, '^', 1, 1, 0, 'A', 'A'}), NineDotImage{1, 1, {'A', 'A'}}},
      {"ESC . raster as it is", bytes({esc, '.', 0, 20, 20, 2, 9, 0, 'A', 'A', 'A', 'A'}),
       RasterImage{20, 20, 2, 9, {'A', 'A', 'A', 'A'}}},
      {"ESC . raster in runs", bytes({esc, '.', 1, 10, 10, 1, 24, 0, 0xFF, 'A', 1, 'B', 'C'}),
       RasterImage{10, 10, 1, 24, {'A', 'A', 'B'}}},
      {"ESC . unknown compression", bytes({esc, '.', 2, 10, 10, 1, 8, 0}),
       Unknown{bytes({esc, '.', 2, 10, 10, 1, 8, 0})}},
      {"ESC and an unknown byte", bytes({esc, 'z'}), Unknown{bytes({esc, 'z'})}},
      {"ESC ESC", bytes({esc, esc}), Unknown{bytes({esc, esc})}},
      {"ESC E, no parameter", bytes({esc, 'E'}), Setting{'E', 0}},
      {"ESC EM, one parameter", bytes({esc, 0x19, 'A'}), Setting{0x19, 'A'}},
      {"a control code", bytes({0x0E}), Control{0x0E}},
      {"DEL", bytes({0x7F}), Control{0x7F}},
  };
  for (const Case& c : cases) {
    Bytes stream = c.command;
    stream.push_back('A');
    const std::vector<Command> expected = {c.expected, Text{'A'}};
    EXPECT_EQ(parse(stream), expected) << c.what;
  }
}

TEST(EscpParser, ATabListEndsAfterThirtyTwoValues) {
  Bytes stream = bytes({esc, 'D'});
  stream.insert(stream.end(), 32, 'A');
  const Bytes list = stream;
  stream.push_back('B');
  const std::vector<Command> expected = {Unknown{list}, Text{'B'}};
  EXPECT_EQ(parse(stream), expected);
}

// Every proper prefix of a command is a stream that ends inside it.
TEST(EscpParser, ACommandCutShortIsTheEnd) {
  const std::vector<Bytes> commands = {
      bytes({esc, 'r', 2}),
      bytes({esc, '3', 30}),
      bytes({esc, 0x5C, 4, 0}),
      bytes({esc, '*', 39, 2, 0, 1, 2, 3, 4, 5, 6}),
      bytes({esc, '*', 38, 1, 0, 1, 2, 3}),
      bytes({esc, 'K', 1, 0, 9}),
      bytes({esc, '(', 'U', 2, 0, 1, 2}),
      bytes({esc, 'D', 8, 16, 0}),
      bytes({esc, 'C', 0, 11}),
  };
  for (const Bytes& command : commands) {
    for (std::size_t cut = 1; cut < command.size(); ++cut) {
      Bytes stream = bytes({'A'});
      stream.insert(stream.end(), command.begin(), command.begin() + static_cast<long>(cut));
      const std::vector<Command> expected = {
          Text{'A'}, Truncated{Bytes(command.begin(), command.begin() + static_cast<long>(cut))}};
      EXPECT_EQ(parse(stream), expected)
          << "cut after " << cut << " bytes of " << Command{Unknown{command}};
    }
  }
}

TEST(EscpParser, BytesInAnyPiecesGiveTheSameCommands) {
  const Bytes stream = bytes({'H',  esc, 'r',  '2',  esc,  '*', 39,  2, 0,  1, 2,    3,   4,  5, 6,
                              0x0D, esc, 0x5C, 0x10, 0x00, esc, 'D', 8, 16, 0, 0x0A, esc, '@'});
  const std::vector<Command> whole = parse(stream);
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, stream.size()}) {
      Parser parser;
      std::vector<Command> commands;
      parser.feed(std::span(stream).first(split), commands);
      for (std::size_t at = split; at < stream.size(); at += piece) {
        parser.feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)), commands);
      }
      parser.finish(commands);
      EXPECT_EQ(commands, whole) << "split at " << split << ", then pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace huetrace::printer
