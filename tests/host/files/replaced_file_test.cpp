// SPDX-License-Identifier: MIT
#include "host/files/replaced_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/host/files/file_size_limit.h"
#include "tests/host/test_folder.h"

namespace huetrace::files {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
  testing::TestFolder folder;
  const std::string file = folder.write("printout.prn", Bytes(100, 'o'));
  host::Expected<host::Done> replaced = host::Done{};
  {
    testing::FileSizeLimit full_disk(4096);
    replaced = replace_file(file, Bytes(10000, 'n'));
  }
  ASSERT_FALSE(replaced);
  EXPECT_NE(replaced.error().find(file), std::string::npos) << replaced.error();
  EXPECT_EQ(testing::TestFolder::read(file), Bytes(100, 'o'));
  EXPECT_EQ(names_in(folder.root()), std::vector<std::string>{"printout.prn"});
}

TEST(ReplaceFile, ReplacesTheFileALinkLeadsToAndKeepsItsMode) {
  testing::TestFolder folder;
  const std::string target = folder.write("target.png", Bytes(5000, 'o'));
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink(target, folder.path("link.png"));
  ASSERT_EQ(replace_file(folder.path("link.png"), Bytes(3, 'n')), host::Done{});
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path("link.png")));
  EXPECT_EQ(testing::TestFolder::read(target), Bytes(3, 'n'));
  struct stat status {};
  ::stat(target.c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(folder.root()), (std::vector<std::string>{"link.png", "target.png"}));
}

TEST(ReplaceFile, AFolderIsRefusedAndADeviceIsWrittenAsItIs) {
  testing::TestFolder folder;
  std::filesystem::create_directory(folder.path("pages"));
  const auto refused = replace_file(folder.path("pages"), Bytes(3, 'n'));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("is a folder"), std::string::npos) << refused.error();

  EXPECT_EQ(replace_file("/dev/null", Bytes(3, 'n')), host::Done{});
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  const auto full = replace_file("/dev/full", Bytes(3, 'n'));
  ASSERT_FALSE(full);
  EXPECT_NE(full.error().find("No space left"), std::string::npos) << full.error();
}

}  // namespace
}  // namespace huetrace::files
