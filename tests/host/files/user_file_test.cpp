// SPDX-License-Identifier: MIT
#include "host/files/user_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/host/test_folder.h"

namespace huetrace::files {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Refusal {
  const char* name;
  std::function<std::string(const testing::TestFolder&)> make;  // the path to read
  ReadLimit limit;
  Accepted accepted;
  const char* said;
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

// A FIFO nobody writes to and an endless device both end at once with a reason.
TEST_P(Refusals, NameTheFileAndTheReasonWithoutWaiting) {
  const Refusal& refusal = GetParam();
  testing::TestFolder folder;
  const std::string path = refusal.make(folder);
  const auto read = read_user_file(path, refusal.limit, refusal.accepted);
  ASSERT_TRUE(!read.has_value());
  const std::string& message = read.error();
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find(refusal.said), std::string::npos) << message;
}

std::string fifo(const testing::TestFolder& folder) {
  const std::string path = folder.path("fifo");
  ::mkfifo(path.c_str(), 0600);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        Refusal{"fifo_for_a_file", fifo, {4096}, Accepted::plain_file, "is a FIFO"},
        Refusal{
            "fifo_for_a_console_dump", fifo, {4096}, Accepted::plain_file_or_device, "is a FIFO"},
        Refusal{"device_for_a_file",
                [](auto&) { return std::string("/dev/zero"); },
                {4096},
                Accepted::plain_file,
                "is a device"},
        Refusal{"endless_device",
                [](auto&) { return std::string("/dev/zero"); },
                {1 << 20},
                Accepted::plain_file_or_device,
                "is larger than 1 MiB"},
        Refusal{"folder",
                [](const testing::TestFolder& folder) { return folder.root().string(); },
                {4096},
                Accepted::plain_file_or_pipe,
                "is a folder"},
        Refusal{
            "file_over_the_limit",
            [](const testing::TestFolder& folder) { return folder.write("big", Bytes(4097, 'x')); },
            {4096},
            Accepted::plain_file,
            "is larger than 4 KiB"},
        Refusal{"missing",
                [](const testing::TestFolder& folder) { return folder.path("none"); },
                {4096},
                Accepted::plain_file,
                "No such file"}),
    [](const ::testing::TestParamInfo<Refusal>& each) { return std::string(each.param.name); });

TEST(ReadUserFile, AFileOfExactlyTheLimitOrItsStartWhenTheRestMayGo) {
  testing::TestFolder folder;
  Bytes bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7);
  const std::string path = folder.write("file", bytes);
  EXPECT_EQ(*read_user_file(path, {70000}, Accepted::plain_file), bytes);
  EXPECT_EQ(*read_user_file(path, {42, false}, Accepted::plain_file),
            Bytes(bytes.begin(), bytes.begin() + 42));
  EXPECT_EQ(*read_user_file("/dev/null", {42}, Accepted::plain_file_or_device), Bytes{});
}

TEST(SameFile, ByDeviceAndInodeWhereTheFilesExistElseByPath) {
  testing::TestFolder folder;
  const std::string file = folder.write("a", Bytes(3, 'x'));
  std::filesystem::create_hard_link(file, folder.path("hard"));
  std::filesystem::create_symlink(file, folder.path("soft"));
  EXPECT_TRUE(same_file(file, folder.path("hard")));
  EXPECT_TRUE(same_file(folder.path("soft"), file));
  EXPECT_TRUE(same_file(folder.root() / "." / "a", file));
  EXPECT_TRUE(same_file(folder.path("new"), folder.root() / "x" / ".." / "new"));
  EXPECT_FALSE(same_file(folder.path("new"), file));
  EXPECT_FALSE(same_file(folder.path("new"), folder.path("other")));
}

}  // namespace
}  // namespace huetrace::files
