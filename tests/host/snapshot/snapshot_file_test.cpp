// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/host/snapshot/snapshot_test_files.h"
#include "tests/host/test_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

class SnapshotFile : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const Bytes& bytes) { return folder.write(name, bytes); }
  huetrace::testing::TestFolder folder;
  const fs::path& folder_ = folder.root();
};

TEST_F(SnapshotFile, TheExtensionInAnyCaseOrTheOptionChoosesTheLoader) {
  const Bytes console = testing::joined({Bytes{25, 80, 0, 0}, testing::numbered_cells(80 * 25)});
  const Bytes cells(console.begin() + 4, console.end());
  // As .bin the header would be four bytes of screen data; as .vcsa it is not.
  EXPECT_EQ(testing::text_memory(load_snapshot_file(write("screen.VCSA", console), {})), cells);
  EXPECT_EQ(testing::text_memory(load_snapshot_file(write("screen.bin", console), {})).size(),
            console.size());
  EXPECT_EQ(testing::text_memory(load_snapshot_file(write("vcsa1", console),
                                                    testing::with_format(SnapshotFormat::vcsa))),
            cells);
}

TEST_F(SnapshotFile, ACharacterDeviceNamedVcsaIsAConsoleDump) {
  // /dev/null stands in for a console's device: the name and the kind of file decide, and the
  // console loader then finds no header in it.
  const fs::path device = folder_ / "vcsa3";
  fs::create_symlink("/dev/null", device);
  const auto from_device = load_snapshot_file(device, {});
  EXPECT_EQ(testing::error_kind(from_device), testing::error_kind(load_vcsa({}, {})))
      << from_device.error().message();
  // A plain file of that name, or a device of another, still needs --format.
  EXPECT_EQ(testing::error_kind(load_snapshot_file(write("vcsa2", Bytes(4004, 0)), {})),
            SnapshotErrorKind::unknown_format);
  const fs::path other_device = folder_ / "tty3";
  fs::create_symlink("/dev/null", other_device);
  EXPECT_EQ(testing::error_kind(load_snapshot_file(other_device, {})),
            SnapshotErrorKind::unknown_format);
}

TEST_F(SnapshotFile, ErrorsNameTheFileAndSayWhy) {
  const fs::path loop = folder_ / "loop.bin";
  fs::create_symlink(loop.filename(), loop);
  const fs::path locked = write("locked", Bytes(4000, 0x20));
  fs::permissions(locked, fs::perms::none);
  const fs::path folder_named_bin = folder_ / "pages.bin";
  fs::create_directory(folder_named_bin);
  struct Case {
    fs::path path;
    SnapshotErrorKind kind;
    std::string reason;
  };
  // A file that cannot be opened says why before its name is asked for a format.
  const Case cases[] = {
      {folder_ / "missing.bin", SnapshotErrorKind::unreadable,
       "cannot be opened: No such file or directory"},
      {folder_ / "missing", SnapshotErrorKind::unreadable,
       "cannot be opened: No such file or directory"},
      {folder_ / "vcsa9", SnapshotErrorKind::unreadable,
       "cannot be opened: No such file or directory"},
      {write("plain.bin", Bytes(4000, 0x20)) / "screen.bin", SnapshotErrorKind::unreadable,
       "cannot be opened: Not a directory"},
      {loop, SnapshotErrorKind::unreadable, "cannot be opened: Too many levels of symbolic links"},
      {locked, SnapshotErrorKind::unreadable, "cannot be opened: Permission denied"},
      {folder_, SnapshotErrorKind::unreadable, "is a folder, not a file"},
      {folder_named_bin, SnapshotErrorKind::unreadable, "is a folder, not a file"},
      {write("screen.txt", Bytes(4000, 0x20)), SnapshotErrorKind::unknown_format,
       "unknown snapshot format"},
      {write("noextension", Bytes(4000, 0x20)), SnapshotErrorKind::unknown_format,
       "unknown snapshot format"},
      {write("odd.bin", Bytes(3, 0x20)), SnapshotErrorKind::truncated, ""},
  };
  for (const Case& c : cases) {
    // Whoever may read any file (root) opens the locked one.
    if (c.path == locked && ::access(locked.c_str(), R_OK) == 0)
      continue;
    const auto result = load_snapshot_file(c.path, {});
    ASSERT_EQ(testing::error_kind(result), c.kind) << c.path;
    const SnapshotError& error = result.error();
    EXPECT_EQ(error.file, c.path.string());
    EXPECT_EQ(error.message().rfind(c.path.string() + ": ", 0), 0u) << error.message();
    EXPECT_EQ(error.reason.rfind(c.reason, 0), 0u) << c.path << ": " << error.reason;
  }
  // A FIFO that nobody writes is refused at once, not waited on; a socket is no file either.
  const fs::path fifo = folder_ / "screen.bin";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socket = folder_ / "socket.bin";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  for (const fs::path& path : {fifo, socket}) {
    const auto result = load_snapshot_file(path, {});
    EXPECT_EQ(testing::error_reason(result), "is a FIFO or socket, not a file") << path;
  }
  ::close(listener);
}

}  // namespace
}  // namespace huetrace::host
