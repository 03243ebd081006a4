// SPDX-License-Identifier: MIT
// The screen source named as the resident machine's screen is in the display whenever the video
// mode is asked for, read afresh each time; one that cannot be read says why.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "host/residency/residency_screen.h"
#include "platform/services.h"
#include "tests/host/residency/residency_test_support.h"

namespace huetrace::host {
namespace {

struct Asker {
  std::uint8_t unused = 0;
};

// An 80 x 25 text screen of one character and attribute, as a .bin file holds it.
void write_screen(const std::filesystem::path& path, char character, std::uint8_t attribute) {
  std::vector<char> cells;
  for (int cell = 0; cell < 80 * 25; ++cell) {
    cells.push_back(character);
    cells.push_back(static_cast<char>(attribute));
  }
  std::ofstream(path, std::ios::binary).write(cells.data(), static_cast<long>(cells.size()));
}

TEST(SnapshotScreen, EveryModeQuestionShowsTheFileAsItIsThen) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / "screen.bin";
  write_screen(file, 'A', 0x1E);
  Pc pc;
  SnapshotScreen screen(ScreenReader(SnapshotSource{file}, "/"));
  std::vector<std::optional<std::string>> shown;
  screen.on_shown(
      [&](const std::optional<std::string>& unreadable) { shown.push_back(unreadable); });
  screen.attach(pc);
  pc.start_program<Asker>("");
  pc.set_display_mode(0x06);  // a graphics mode, which the text snapshot must replace

  EXPECT_EQ(get_video_mode(pc).mode, 0x03);
  const FarPtr last_cell{2 * (80 * 25 - 1), display::colour_text_segment};
  EXPECT_EQ(read_byte(pc, last_cell), 'A');
  EXPECT_EQ(read_byte(pc, last_cell.plus(1)), 0x1E);

  write_screen(file, 'B', 0x4F);
  get_video_mode(pc);
  EXPECT_EQ(read_byte(pc, last_cell), 'B');
  EXPECT_EQ(read_byte(pc, last_cell.plus(1)), 0x4F);

  // Gone or broken, the file leaves the display as it was.
  std::filesystem::remove(file);
  EXPECT_EQ(get_video_mode(pc).mode, 0x03);
  EXPECT_EQ(read_byte(pc, last_cell), 'B');
  std::ofstream(file) << "abc";  // half a cell short
  get_video_mode(pc);
  EXPECT_EQ(read_byte(pc, last_cell), 'B');
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_FALSE(shown[0]);
  EXPECT_FALSE(shown[1]);
  ASSERT_TRUE(shown[2]);
  EXPECT_NE(shown[2]->find(file.string()), std::string::npos) << *shown[2];
  EXPECT_TRUE(shown[3]);
}

}  // namespace
}  // namespace huetrace::host
