// SPDX-License-Identifier: MIT
// DOS file calls on a host folder: the round trip, the errors, names that would leave the
// folder, and the replace that never loses the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/virtual/machine.h"

namespace huetrace {
namespace {

namespace fs = std::filesystem;

struct FileProgram {
  std::array<char, 80> name{};
  std::array<std::uint8_t, 64> data{};
};

class DosFilesTest : public testing::Test {
 protected:
  DosFilesTest() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("huetrace-dos-" + std::to_string(random()));
    fs::create_directories(folder_);
  }
  ~DosFilesTest() override { fs::remove_all(folder_); }

  std::unique_ptr<Pc> machine(DosVersion version = {3, 30}) {
    MachineConfig config;
    config.dos_folder = folder_;
    config.dos_version = version;
    auto pc = std::make_unique<Pc>(config);
    pc->start_program<FileProgram>("");
    return pc;
  }
  static FileProgram& record(Pc& pc) { return own_record<FileProgram>(pc); }
  static FarPtr name(Pc& pc, const std::string& text) {
    auto& own = record(pc);
    own.name.fill(0);
    std::memcpy(own.name.data(), text.data(), text.size());
    return far_address(pc, own.name.data());
  }
  static FarPtr data(Pc& pc) { return far_address(pc, record(pc).data.data()); }
  static DosResult write_text(Pc& pc, std::uint16_t handle, const std::string& text) {
    std::memcpy(record(pc).data.data(), text.data(), text.size());
    return write_file(pc, handle, data(pc), static_cast<std::uint16_t>(text.size()));
  }
  void put_host_file(const std::string& file, const std::string& text) const {
    std::ofstream(folder_ / file, std::ios::binary) << text;
  }
  std::string host_file(const std::string& file) const {
    std::ifstream in(folder_ / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> folder_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder_;
};

TEST_F(DosFilesTest, CreateWriteCloseOpenReadRoundTrip) {
  auto pc = machine();
  const DosResult created = create_file(*pc, name(*pc, "HT.CFG"));
  ASSERT_TRUE(created.ok);
  EXPECT_GE(created.value, 5);
  const DosResult written = write_text(*pc, created.value, "KX settings");
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(written.value, 11);
  ASSERT_TRUE(close_file(*pc, created.value).ok);
  EXPECT_EQ(host_file("HT.CFG"), "KX settings");

  const DosResult opened = open_file(*pc, name(*pc, "ht.cfg"));  // DOS names ignore case
  ASSERT_TRUE(opened.ok);
  record(*pc).data.fill(0);
  const DosResult read = read_file(*pc, opened.value, data(*pc), 64);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.value, 11);
  EXPECT_EQ(std::memcmp(record(*pc).data.data(), "KX settings", 11), 0);
  EXPECT_EQ(read_file(*pc, opened.value, data(*pc), 64).value, 0);  // end of file
  EXPECT_TRUE(close_file(*pc, opened.value).ok);
}

TEST_F(DosFilesTest, HostFileInAnyCaseIsFoundBelowSubfolders) {
  fs::create_directories(folder_ / "cfg");
  std::ofstream(folder_ / "cfg" / "Colours.Cfg") << "abc";
  auto pc = machine();
  const DosResult opened = open_file(*pc, name(*pc, "CFG\\COLOURS.CFG"));
  ASSERT_TRUE(opened.ok);
  EXPECT_EQ(read_file(*pc, opened.value, data(*pc), 64).value, 3);
}

TEST_F(DosFilesTest, FailuresSetCarryAndTheDosErrorCode) {
  put_host_file("READ.ME", "x");
  fs::create_directories(folder_ / "DIR");
  ASSERT_EQ(::mkfifo((folder_ / "PIPE.CFG").c_str(), 0600), 0);  // nobody writes it
  fs::create_symlink("/dev/zero", folder_ / "ZERO.CFG");
  auto pc = machine();
  struct Case {
    const char* what;
    DosResult (*call)(Pc&);
    std::uint16_t error;
  };
  const Case cases[] = {
      {"missing file", [](Pc& m) { return open_file(m, name(m, "NONE.CFG")); }, 2},
      {"missing folder", [](Pc& m) { return open_file(m, name(m, "NODIR\\A.CFG")); }, 3},
      {"create in missing folder", [](Pc& m) { return create_file(m, name(m, "NODIR\\A")); }, 3},
      {"open a directory", [](Pc& m) { return open_file(m, name(m, "DIR")); }, 5},
      {"open a FIFO", [](Pc& m) { return open_file(m, name(m, "PIPE.CFG")); }, 5},
      {"open an endless device", [](Pc& m) { return open_file(m, name(m, "ZERO.CFG")); }, 5},
      {"bad access code", [](Pc& m) { return open_file(m, name(m, "READ.ME"), 3); }, 12},
      {"read closed handle", [](Pc& m) { return read_file(m, 7, data(m), 1); }, 6},
      {"write handle past the table", [](Pc& m) { return write_file(m, 99, data(m), 1); }, 6},
      {"close closed handle", [](Pc& m) { return close_file(m, 5); }, 6},
      {"write a read-only handle",
       [](Pc& m) { return write_file(m, open_file(m, name(m, "READ.ME")).value, data(m), 1); }, 5},
      {"read a write-only handle",
       [](Pc& m) { return read_file(m, open_file(m, name(m, "READ.ME"), 1).value, data(m), 1); },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DosResult result = c.call(*pc);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, c.error);
    EXPECT_EQ(get_extended_error(*pc).ax, c.error);
  }
}

TEST_F(DosFilesTest, NamesThatWouldLeaveTheFolderAreRefused) {
  fs::create_directories(folder_ / "inner");
  put_host_file("inner/KEEP", "k");
  auto pc = machine();
  for (const char* escape :
       {"..\\OUT.CFG", "INNER\\..\\..\\OUT.CFG", "C:\\OUT.CFG", "C:OUT.CFG", "\\OUT.CFG",
        "/tmp/OUT.CFG", ".\\OUT.CFG", "INNER\\\\KEEP", "", "OUT*.CFG"}) {
    SCOPED_TRACE(escape);
    const DosResult created = create_file(*pc, name(*pc, escape));
    EXPECT_FALSE(created.ok);
    EXPECT_EQ(created.value, 3);
    EXPECT_FALSE(open_file(*pc, name(*pc, escape)).ok);
  }
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "OUT.CFG"));
  EXPECT_EQ(folder_entries().size(), 1u);
}

TEST_F(DosFilesTest, NameWithoutEndWithinAPathLengthIsRefused) {
  auto pc = machine();
  auto& own = record(*pc);
  own.name.fill('A');  // and data right behind it holds no NUL either
  own.data.fill('B');
  EXPECT_EQ(create_file(*pc, far_address(*pc, own.name.data())).value, 3);
  EXPECT_TRUE(folder_entries().empty());
}

TEST_F(DosFilesTest, HandlesRunOutAtTwentyWithFiveForDevices) {
  put_host_file("A", "a");
  auto pc = machine();
  for (int i = 5; i < 20; ++i)
    ASSERT_TRUE(open_file(*pc, name(*pc, "A")).ok);
  const DosResult one_more = open_file(*pc, name(*pc, "A"));
  EXPECT_FALSE(one_more.ok);
  EXPECT_EQ(one_more.value, 4);
  EXPECT_TRUE(close_file(*pc, 12).ok);
  EXPECT_EQ(open_file(*pc, name(*pc, "A")).value, 12);
}

TEST_F(DosFilesTest, ReadWriteHandleChangesTheFileInPlace) {
  put_host_file("DATA", "abcdef");
  auto pc = machine();
  const DosResult opened = open_file(*pc, name(*pc, "DATA"), 2);
  ASSERT_TRUE(opened.ok);
  EXPECT_EQ(read_file(*pc, opened.value, data(*pc), 2).value, 2);
  EXPECT_EQ(write_text(*pc, opened.value, "XY").value, 2);
  EXPECT_EQ(read_file(*pc, opened.value, data(*pc), 10).value, 2);
  EXPECT_EQ(record(*pc).data[0], 'e');
  EXPECT_TRUE(close_file(*pc, opened.value).ok);
  EXPECT_EQ(host_file("DATA"), "abXYef");
}

TEST_F(DosFilesTest, CreatedFileReplacesTheOldOneOnlyAtClose) {
  put_host_file("HT.CFG", "old");
  auto pc = machine();
  const DosResult created = create_file(*pc, name(*pc, "HT.CFG"));
  ASSERT_TRUE(created.ok);
  write_text(*pc, created.value, "new contents");
  EXPECT_EQ(host_file("HT.CFG"), "old");
  EXPECT_TRUE(close_file(*pc, created.value).ok);
  EXPECT_EQ(host_file("HT.CFG"), "new contents");
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"HT.CFG"});
}

TEST_F(DosFilesTest, FullDiskKeepsTheOldFile) {
  put_host_file("HT.CFG", "old");
  auto pc = machine();
  pc->limit_disk_space(30);
  const DosResult created = create_file(*pc, name(*pc, "HT.CFG"));
  ASSERT_TRUE(created.ok);
  EXPECT_EQ(write_text(*pc, created.value, std::string(20, 'a')).value, 20);
  const DosResult short_write = write_text(*pc, created.value, std::string(20, 'b'));
  EXPECT_TRUE(short_write.ok);  // DOS reports a full disk by the count alone
  EXPECT_EQ(short_write.value, 10);
  const DosResult closed = close_file(*pc, created.value);
  EXPECT_FALSE(closed.ok);  // the save did not happen, and close says so
  EXPECT_EQ(host_file("HT.CFG"), "old");
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"HT.CFG"});
}

TEST_F(DosFilesTest, SaveThatNeverClosesKeepsTheOldFile) {
  put_host_file("HT.CFG", "old");
  {
    auto pc = machine();
    const DosResult created = create_file(*pc, name(*pc, "HT.CFG"));
    ASSERT_TRUE(created.ok);
    write_text(*pc, created.value, "half");
  }
  EXPECT_EQ(host_file("HT.CFG"), "old");
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"HT.CFG"});
}

TEST_F(DosFilesTest, TerminateClosesTheProgramsFiles) {
  auto pc = machine();
  const DosResult created = create_file(*pc, name(*pc, "OUT.PRN"));
  write_text(*pc, created.value, "done");
  terminate(*pc, 0);
  EXPECT_EQ(host_file("OUT.PRN"), "done");
}

TEST_F(DosFilesTest, StandardOutputGoesToTheHostCallback) {
  auto pc = machine();
  std::string output;
  pc->on_standard_output([&output](std::span<const std::uint8_t> bytes) {
    output.append(bytes.begin(), bytes.end());
  });
  const DosResult written = write_text(*pc, standard_output, "Bye.\r\n");
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(written.value, 6);
  EXPECT_EQ(output, "Bye.\r\n");
}

TEST(DosFilesWithoutFolder, EveryNameIsRefused) {
  Pc pc;
  auto& own = pc.start_program<FileProgram>("");
  std::memcpy(own.name.data(), "HT.CFG", 7);
  EXPECT_EQ(open_file(pc, far_address(pc, own.name.data())).value, 3);
}

}  // namespace
}  // namespace huetrace
