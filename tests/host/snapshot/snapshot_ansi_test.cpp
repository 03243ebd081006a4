// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "host/snapshot/snapshot.h"
#include "tests/host/snapshot/snapshot_test_files.h"

namespace huetrace::host {
namespace {

using testing::Bytes;

struct Cell {
  std::uint8_t character = 0, attribute = 0;
  friend bool operator==(Cell, Cell) = default;
  friend std::ostream& operator<<(std::ostream& out, Cell cell) {
    return out << "'" << static_cast<char>(cell.character) << "' (" << int{cell.character}
               << ") in " << std::hex << int{cell.attribute} << std::dec << "h";
  }
};

constexpr Cell blank{' ', 0x07};

Cell cell_at(const SnapshotResult& result, std::size_t row, std::size_t column,
             std::size_t columns = 80) {
  const Bytes& memory = testing::text_memory(result);
  const std::size_t at = 2 * (row * columns + column);
  if (at + 1 >= memory.size())
    return {};
  return {memory[at], memory[at + 1]};
}

std::string full_row() {
  return std::string(80, '#');
}

// SAUCE for character art: `columns` wide, `flags` (1: iCE colours), after the end-of-file mark.
Bytes with_sauce(std::string art, std::uint16_t columns, std::uint8_t flags,
                 std::uint8_t data_type = 1, std::string comment = "") {
  Bytes bytes = testing::text_bytes(art + '\x1A' + comment);
  Bytes record(128, 0);
  const std::string id = "SAUCE00";
  std::copy(id.begin(), id.end(), record.begin());
  record[94] = data_type;
  record[95] = 1;  // ANSI
  record[96] = static_cast<std::uint8_t>(columns);
  record[97] = static_cast<std::uint8_t>(columns >> 8);
  record[104] = static_cast<std::uint8_t>(comment.size() / 64);
  record[105] = flags;
  bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

TEST(AnsiSnapshot, EscapeSequencesPlaceAndColourTheCells) {
  struct Case {
    const char* what;
    std::string art;
    std::size_t row, column;
    Cell cell;
  };
  const Case cases[] = {
      {"plain text", "A", 0, 0, {'A', 0x07}},
      {"never written", "A", 0, 1, blank},
      {"bright", "\x1b[1mA", 0, 0, {'A', 0x0F}},
      {"ANSI colour order", "\x1b[34;43mA", 0, 0, {'A', 0x61}},
      {"reset", "\x1b[1;5;31;44m\x1b[0mA", 0, 0, {'A', 0x07}},
      {"empty reset", "\x1b[1;31m\x1b[mA", 0, 0, {'A', 0x07}},
      {"blink", "\x1b[5mA", 0, 0, {'A', 0x87}},
      {"reverse keeps bright", "\x1b[1;31;44;7mA", 0, 0, {'A', 0x49}},
      {"reverse keeps blink", "\x1b[5;32;7mA", 0, 0, {'A', 0xA0}},
      {"bright, blink, reverse off", "\x1b[1;5;7;31m\x1b[22;25;27mA", 0, 0, {'A', 0x04}},
      {"default colours", "\x1b[31;44m\x1b[39;49mA", 0, 0, {'A', 0x07}},
      {"bright colours", "\x1b[93mA", 0, 0, {'A', 0x0E}},
      {"bright background without iCE", "\x1b[104mA", 0, 0, {'A', 0x17}},
      {"bold stays with 30-37", "\x1b[1m\x1b[32mA", 0, 0, {'A', 0x0A}},
      {"22 keeps a bright colour", "\x1b[91;22mA", 0, 0, {'A', 0x0C}},
      {"256 colours: the 16", "\x1b[38;5;1;48;5;12mA", 0, 0, {'A', 0x14}},
      {"256 colours: the cube", "\x1b[38;5;231mA", 0, 0, {'A', 0x0F}},
      {"256 colours: greys", "\x1b[38;5;240mA", 0, 0, {'A', 0x08}},
      {"true colour", "\x1b[38;2;255;255;85mA", 0, 0, {'A', 0x0E}},
      {"true colour, then more", "\x1b[48;2;0;0;170;1mA", 0, 0, {'A', 0x1F}},
      {"colon forms", "\x1b[38:2::170:0:170;48:5:2mA", 0, 0, {'A', 0x25}},
      {"other renditions ignored", "\x1b[4;3;32mA", 0, 0, {'A', 0x02}},
      {"carriage return", "AB\rC", 0, 0, {'C', 0x07}},
      {"line feed starts at column 0", "AB\nC", 1, 0, {'C', 0x07}},
      {"tab", "A\tB", 0, 8, {'B', 0x07}},
      {"tab from a stop", "\tA\tB", 0, 16, {'B', 0x07}},
      {"down", "\x1b[3BX", 3, 0, {'X', 0x07}},
      {"up", "\x1b[3B\x1b[2AX", 1, 0, {'X', 0x07}},
      {"up stops at the top", "\x1b[AX", 0, 0, {'X', 0x07}},
      {"right", "\x1b[5CX", 0, 5, {'X', 0x07}},
      {"right stops at the edge", "\x1b[200CX", 0, 79, {'X', 0x07}},
      {"left", "ABCDE\x1b[2DX", 0, 3, {'X', 0x07}},
      {"zero counts one", "ABC\x1b[0DX", 0, 2, {'X', 0x07}},
      {"position", "\x1b[3;5HX", 2, 4, {'X', 0x07}},
      {"position by f", "\x1b[7fX", 6, 0, {'X', 0x07}},
      {"home", "ABC\x1b[HX", 0, 0, {'X', 0x07}},
      {"position 0;0", "\x1b[0;0HX", 0, 0, {'X', 0x07}},
      {"position clamped", "\x1b[5;200HX", 4, 79, {'X', 0x07}},
      {"save and restore", "\x1b[5;5H\x1b[s\x1b[10;10H\x1b[uX", 4, 4, {'X', 0x07}},
      {"clear screen homes", "ABC\x1b[2JX", 0, 0, {'X', 0x07}},
      {"clear screen clears", "ABC\x1b[2JX", 0, 1, blank},
      {"erase to the end of the row", "\x1b[44mABCDEF\x1b[3D\x1b[K", 0, 3, {' ', 0x17}},
      {"erase reaches the edge", "\x1b[44mABCDEF\x1b[3D\x1b[K", 0, 79, {' ', 0x17}},
      {"erase keeps what is before", "\x1b[44mABCDEF\x1b[3D\x1b[K", 0, 2, {'C', 0x17}},
      {"erase the whole row", "ABCDEF\x1b[3D\x1b[41m\x1b[2K", 0, 0, {' ', 0x47}},
      {"erase from the row's start", "ABCDEF\x1b[3D\x1b[41m\x1b[1K", 0, 0, {' ', 0x47}},
      {"erase from the start takes the cursor's cell",
       "ABCDEF\x1b[3D\x1b[41m\x1b[1K",
       0,
       3,
       {' ', 0x47}},
      {"erase from the start keeps what is after",
       "ABCDEF\x1b[3D\x1b[41m\x1b[1K",
       0,
       4,
       {'E', 0x07}},
      {"control bytes are glyphs", "\x01\x07\x08\x7F", 0, 3, {0x7F, 0x07}},
      {"bell is a glyph", "\x01\x07\x08\x7F", 0, 1, {0x07, 0x07}},
      {"cp437 bytes are glyphs", "\xDB\xB0", 0, 1, {0xB0, 0x07}},
      {"end-of-file mark ends the art",
       "AB\x1A"
       "CD",
       0, 2, blank},
      {"title", "\x1b]0;title\x07X", 0, 0, {'X', 0x07}},
      {"hyperlink", "\x1b]8;;file:///x\x1b\\X\x1b]8;;\x1b\\", 0, 0, {'X', 0x07}},
      {"device control string", "\x1bP1$r\x1b\\X", 0, 0, {'X', 0x07}},
      {"character set", "\x1b(BX", 0, 0, {'X', 0x07}},
      {"private mode", "\x1b[?7hX", 0, 0, {'X', 0x07}},
      {"private rendition is no colour", "\x1b[>4;2mX", 0, 0, {'X', 0x07}},
      {"intermediate byte", "\x1b[2 qX", 0, 0, {'X', 0x07}},
      {"other final byte", "\x1b[5XA", 0, 0, {'A', 0x07}},
      {"save cursor by ESC 7",
       "\x1b"
       "7X",
       0,
       0,
       {'X', 0x07}},
      // Wrapping: a full row leaves the cursor waiting past its end.
      {"text after a full row", full_row() + "X", 1, 0, {'X', 0x07}},
      {"CR LF after a full row", full_row() + "\r\nX", 2, 0, {'X', 0x07}},
      {"bare LF after a full row", full_row() + "\nX", 1, 0, {'X', 0x07}},
      {"colour after a full row", full_row() + "\x1b[1mX", 1, 0, {'X', 0x0F}},
      {"tab after a full row", full_row() + "\tX", 1, 8, {'X', 0x07}},
      {"up after a full row", full_row() + "\x1b[AX", 0, 0, {'X', 0x07}},
      {"erase after a full row", full_row() + "\x1b[41m\x1b[K", 1, 0, {' ', 0x47}},
      {"erase after a full row keeps it", full_row() + "\x1b[41m\x1b[K", 0, 79, {'#', 0x07}},
      {"tab to the edge waits", std::string(75, '-') + "\tX", 1, 0, {'X', 0x07}},
  };
  for (const Case& c : cases) {
    const auto result = load_ansi(testing::text_bytes(c.art), {});
    EXPECT_EQ(cell_at(result, c.row, c.column), c.cell) << c.what;
  }
}

// ECMA-48's colour n is red with n's bit 0, green with bit 1, blue with bit 2; a PC colour has
// blue in bit 0, green in bit 1 and red in bit 2. So each SGR colour is its number's three bits
// in the other order, whichever way a table in the reader spells it.
TEST(AnsiSnapshot, EachSgrColourHasThePcColourOfItsRedGreenAndBlue) {
  const auto pc_colour = [](int ansi) {
    return static_cast<std::uint8_t>((ansi & 1) << 2 | (ansi & 2) | (ansi & 4) >> 2);
  };
  constexpr std::uint8_t bright = 0x08;
  for (int ansi = 0; ansi < 8; ++ansi) {
    const int ground = 7 - ansi;
    const std::string art = "\x1b[3" + std::to_string(ansi) + ";4" + std::to_string(ground) +
                            "mA\x1b[9" + std::to_string(ansi) + "mB";
    const auto result = load_ansi(testing::text_bytes(art), {});
    const auto attribute = static_cast<std::uint8_t>(pc_colour(ansi) | pc_colour(ground) << 4);
    EXPECT_EQ(cell_at(result, 0, 0), (Cell{'A', attribute})) << art.substr(1);
    EXPECT_EQ(cell_at(result, 0, 1), (Cell{'B', static_cast<std::uint8_t>(attribute | bright)}))
        << art.substr(1);
  }
}

TEST(AnsiSnapshot, ShowsTheArtOnAnEightyColumnTextScreen) {
  const auto result = load_ansi(testing::text_bytes("\x1b[31mred"), {});
  EXPECT_EQ(testing::loaded(result).mode, 0x03);
  EXPECT_EQ(testing::text_memory(result).size(), 2u * 80 * 25);
  EXPECT_EQ(testing::loaded(load_ansi(testing::text_bytes("A"), testing::with_mono())).mode, 0x07);

  const auto forty =
      load_ansi(testing::text_bytes(std::string(41, '4')), testing::with_columns(40));
  EXPECT_EQ(testing::loaded(forty).mode, 0x01);
  EXPECT_EQ(cell_at(forty, 1, 0, 40), (Cell{'4', 0x07}));
}

TEST(AnsiSnapshot, SauceGivesTheWidthAndBlinkingOrBrightBackgrounds) {
  const std::string bright_magenta_ground = "\x1b[105mA";
  EXPECT_EQ(cell_at(load_ansi(with_sauce(bright_magenta_ground, 80, 1), {}), 0, 0),
            (Cell{'A', 0xD7}));
  EXPECT_EQ(cell_at(load_ansi(with_sauce(bright_magenta_ground, 80, 0), {}), 0, 0),
            (Cell{'A', 0x57}));
  // SGR 5 sets the same bit either way: in iCE art it is the bright background.
  EXPECT_EQ(cell_at(load_ansi(with_sauce("\x1b[5;45mA", 80, 1), {}), 0, 0), (Cell{'A', 0xD7}));

  const auto forty = load_ansi(with_sauce(std::string(41, '4'), 40, 0), {});
  EXPECT_EQ(testing::loaded(forty).mode, 0x01);
  EXPECT_EQ(cell_at(forty, 1, 0, 40), (Cell{'4', 0x07}));

  const auto narrow = load_ansi(with_sauce(std::string(61, '6'), 60, 0), {});
  EXPECT_EQ(testing::loaded(narrow).mode, 0x03);
  EXPECT_EQ(cell_at(narrow, 0, 60), blank);
  EXPECT_EQ(cell_at(narrow, 1, 0), (Cell{'6', 0x07}));

  // Wider art is a wider screen, up to what the wide carriage prints in condensed type.
  const auto wide = load_ansi(with_sauce(std::string(100, 'w') + "X", 100, 0), {});
  EXPECT_EQ(cell_at(wide, 0, 99, 100), (Cell{'w', 0x07}));
  EXPECT_EQ(cell_at(wide, 1, 0, 100), (Cell{'X', 0x07}));
  EXPECT_TRUE(testing::loaded(wide).notes.empty());
  const auto widest = load_ansi(with_sauce(std::string(240, 'w') + "X", 240, 0), {});
  EXPECT_EQ(cell_at(widest, 0, 232, 233), (Cell{'w', 0x07}));
  EXPECT_EQ(cell_at(widest, 1, 0, 233), (Cell{'X', 0x07}));
  ASSERT_EQ(testing::loaded(widest).notes.size(), 1u);
  EXPECT_NE(testing::loaded(widest).notes[0].find("240 columns"), std::string::npos);

  // No width given (0): the screen's.
  EXPECT_EQ(cell_at(load_ansi(with_sauce(full_row() + "X", 0, 0), {}), 1, 0), (Cell{'X', 0x07}));

  // The comment block is not art, even without an end-of-file mark before it.
  Bytes commented = with_sauce("A", 80, 0, 1, "COMNT" + std::string(64, 'c'));
  commented.erase(commented.begin() + 1);
  EXPECT_EQ(cell_at(load_ansi(commented, {}), 0, 1), blank);

  EXPECT_EQ(testing::error_kind(load_ansi(with_sauce("A", 80, 0, 5), {})),
            SnapshotErrorKind::malformed);
  Bytes comments_missing = with_sauce("A", 80, 0);
  comments_missing[comments_missing.size() - 128 + 104] = 2;
  EXPECT_EQ(testing::error_kind(load_ansi(comments_missing, {})), SnapshotErrorKind::malformed);
}

TEST(AnsiSnapshot, ArtTallerThanAScreenIsShownAScreenAtATime) {
  std::string art;
  for (int row = 0; row < 30; ++row)
    art += "row " + std::to_string(row) + "\r\n";
  const auto first = load_ansi(testing::text_bytes(art), {});
  EXPECT_EQ(cell_at(first, 24, 4), (Cell{'2', 0x07}));
  ASSERT_EQ(testing::loaded(first).notes.size(), 1u);
  EXPECT_NE(testing::loaded(first).notes[0].find("30 rows"), std::string::npos);

  const auto every = testing::every_screen(testing::text_bytes(art), SnapshotFormat::ansi);
  ASSERT_TRUE(every.has_value()) << every.error().reason;
  const auto& screens = *every;
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].notes.size(), 0u);
  const SnapshotResult second = screens[1];
  EXPECT_EQ(testing::text_memory(second).size(), 2u * 80 * 25);
  EXPECT_EQ(cell_at(second, 0, 4), (Cell{'2', 0x07}));
  EXPECT_EQ(cell_at(second, 0, 5), (Cell{'5', 0x07}));
  EXPECT_EQ(cell_at(second, 4, 5), (Cell{'9', 0x07}));
  EXPECT_EQ(cell_at(second, 5, 0), blank);

  // Rows that were only passed over do not make another screen.
  const auto exact = testing::every_screen(
      testing::text_bytes(std::string(25 * 80, 'x') + "\r\n\n"), SnapshotFormat::ansi);
  EXPECT_EQ((*exact).size(), 1u);
}

TEST(AnsiSnapshot, ArtThatCannotBeReadIsAnErrorSayingWhere) {
  struct Case {
    const char* what;
    std::string art;
    SnapshotErrorKind kind;
    std::string where;
  };
  const Case cases[] = {
      {"nothing", "", SnapshotErrorKind::truncated, "no art"},
      {"only the end-of-file mark", "\x1A", SnapshotErrorKind::truncated, "no art"},
      {"unfinished control sequence", "AB\x1b[1;3", SnapshotErrorKind::truncated, "offset 2"},
      {"unfinished string", "\x1b]0;title", SnapshotErrorKind::truncated, "offset 0"},
      {"escape at the end", "ABC\x1b", SnapshotErrorKind::truncated, "offset 3"},
      {"broken control sequence", "A\x1b[1;\x01m", SnapshotErrorKind::malformed, "01h"},
      {"escape and a control byte", "AB\x1b\x01", SnapshotErrorKind::malformed, "offset 2"},
      {"past the last row", "\x1b[10000;1H\nA", SnapshotErrorKind::oversized, "offset 11"},
  };
  for (const Case& c : cases) {
    const auto result = load_ansi(testing::text_bytes(c.art), {});
    EXPECT_EQ(testing::error_kind(result), c.kind) << c.what;
    EXPECT_NE(testing::error_reason(result).find(c.where), std::string::npos)
        << c.what << ": " << testing::error_reason(result);
  }
  // The last row there may be is still art.
  EXPECT_EQ(testing::error_kind(load_ansi(testing::text_bytes("\x1b[10000;1HA"), {})),
            std::nullopt);
}

}  // namespace
}  // namespace huetrace::host
