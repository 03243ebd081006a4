// A resident machine's printer port: each dump is delivered when it ends; a file or a device stays
// open from dump to dump unless its path comes to name another file; a command and a FIFO see
// each dump as a job of its own.
#include "host/residency/residency_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/host/test_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& characters) {
  return Bytes(characters.begin(), characters.end());
}

void print_dump(ResidentPrinter& printer, const std::string& characters) {
  for (const char character : characters)
    ASSERT_TRUE(printer.take(static_cast<std::uint8_t>(character)));
  printer.finish_job();
}

TEST(ResidentPrinter, FileGetsEachDumpWhenItEndsAndIsMadeAgainWhenMovedOrRemoved) {
  testing::TestFolder folder;
  const fs::path lpt1 = folder.root() / "LPT1.PRN";
  ResidentPrinter printer("file:" + lpt1.string());

  print_dump(printer, "first");
  EXPECT_EQ(testing::TestFolder::read(lpt1), text("first"));
  print_dump(printer, "second");
  EXPECT_EQ(testing::TestFolder::read(lpt1), text("firstsecond"));

  // The user takes the printout away: the next dump starts a new one where it was.
  fs::rename(lpt1, folder.root() / "kept.prn");
  print_dump(printer, "third");
  EXPECT_EQ(testing::TestFolder::read(folder.root() / "kept.prn"), text("firstsecond"));
  EXPECT_EQ(testing::TestFolder::read(lpt1), text("third"));
  fs::remove(lpt1);
  print_dump(printer, "fourth");
  EXPECT_EQ(testing::TestFolder::read(lpt1), text("fourth"));
}

TEST(ResidentPrinter, CommandRunsOncePerDump) {
  testing::TestFolder folder;
  const fs::path queue = folder.root() / "queue";
  ResidentPrinter printer("command:cat >> '" + queue.string() + "'; echo ' job ends' >> '" +
                          queue.string() + "'");
  print_dump(printer, "first");
  print_dump(printer, "second");
  EXPECT_EQ(testing::TestFolder::read(queue), text("first job ends\nsecond job ends\n"));
}

TEST(ResidentPrinter, FifoReaderSeesTheEndOfEachDump) {
  testing::TestFolder folder;
  const fs::path fifo = folder.root() / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ResidentPrinter printer("device:" + fifo.string());
  for (const std::string dump : {"first", "second"}) {
    print_dump(printer, dump);
    char buffer[64];
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), static_cast<ssize_t>(dump.size()));
    // No writer is left: the reader is at the end of the job, not waiting for more.
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 0) << "errno " << errno;
  }
  ::close(reader);
}

TEST(ResidentPrinter, SinkThatCannotBeOpenedDropsTheDumpAndTheNextOneIsTriedAgain) {
  testing::TestFolder folder;
  const fs::path lpt1 = folder.root() / "missing" / "LPT1.PRN";
  ResidentPrinter printer("file:" + lpt1.string());
  print_dump(printer, "lost");
  fs::create_directory(lpt1.parent_path());
  print_dump(printer, "printed");
  EXPECT_EQ(testing::TestFolder::read(lpt1), text("printed"));
}

}  // namespace
}  // namespace huetrace::host
