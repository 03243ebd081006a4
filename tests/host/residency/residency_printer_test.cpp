// SPDX-License-Identifier: MIT
// A resident machine's printer port: each dump is delivered when it ends; a file or a device stays
// open from dump to dump unless its path comes to name another file; a command and a FIFO see
// each dump as a job of its own.
#include "host/residency/residency_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/host/test_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& characters) {
  return Bytes(characters.begin(), characters.end());
}

// The resident machine's turns after a dump, until its delivery is over (bounded).
void deliver_all(ResidentPrinter& printer) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (printer.delivering() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    printer.deliver();
  }
  EXPECT_FALSE(printer.delivering());
}

void print_dump(ResidentPrinter& printer, const std::string& characters) {
  for (const char character : characters)
    ASSERT_TRUE(printer.take(static_cast<std::uint8_t>(character)));
  printer.finish_job();
  deliver_all(printer);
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

// Each dump's outcome is told once its delivery is over: printed, or why not.
TEST(ResidentPrinter, ReportsEachDumpsOutcome) {
  testing::TestFolder folder;
  const std::string lpt1 = folder.path("LPT1.PRN");
  struct Case {
    std::string sink_name;
    std::optional<std::string> dropped;  // the dump's screen could not be had
    std::optional<std::string> reported;
  };
  const Case cases[] = {
      {"file:" + lpt1, {}, {}},
      {"file:" + folder.path("missing/LPT1.PRN"), {}, "no printer: cannot open"},
      {"command:cat > /dev/null; exit 3", {}, "exited with status 3"},
      {"file:" + lpt1, "the snapshot to print is unreadable",
       "the snapshot to print is unreadable"},
  };
  for (const Case& c : cases) {
    std::vector<std::optional<std::string>> reports;
    ResidentPrinter printer(c.sink_name);
    printer.report_to(
        [&](const std::optional<std::string>& failure) { reports.push_back(failure); });
    if (c.dropped)
      printer.drop_next_job(*c.dropped);
    print_dump(printer, "dump");
    ASSERT_EQ(reports.size(), 1u) << c.sink_name;
    if (!c.reported) {
      EXPECT_EQ(reports[0], std::nullopt) << *reports[0];
      continue;
    }
    ASSERT_TRUE(reports[0].has_value()) << c.sink_name;
    EXPECT_NE(reports[0]->find(*c.reported), std::string::npos) << *reports[0];
  }
  EXPECT_EQ(testing::TestFolder::read(lpt1), text("dump")) << "a dropped dump prints nothing";
}

// The resident copy ends in the middle of a dump: what a printer took of it stays printed, a file
// is cut back to the dumps before it, and the dump is reported as cut short; a printer with
// nothing under way reports nothing.
TEST(ResidentPrinter, AbandonedDumpIsReportedCutShortAndCutOffAFile) {
  testing::TestFolder folder;
  const fs::path lpt1 = folder.root() / "LPT1.PRN";
  const fs::path fifo = folder.root() / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto read_fifo = [&] {
    char buffer[64];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    return text(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))));
  };
  struct Case {
    std::string sink_name;
    std::function<Bytes()> printed;
    Bytes kept;
    std::string reported;
  };
  const Case cases[] = {
      {"file:" + lpt1.string(), [&] { return testing::TestFolder::read(lpt1); }, text("whole"),
       "HT was stopped during the dump; the job was not kept: " + lpt1.string() +
           " keeps its 5 bytes of earlier printouts"},
      {"device:" + fifo.string(), read_fifo, text("wholehalf"),
       "HT was stopped during the dump; what the printer took of it is kept"},
  };
  for (const Case& c : cases) {
    std::vector<std::optional<std::string>> reports;
    ResidentPrinter printer(c.sink_name);
    printer.report_to(
        [&](const std::optional<std::string>& failure) { reports.push_back(failure); });
    print_dump(printer, "whole");
    for (const char character : std::string("half"))
      ASSERT_TRUE(printer.take(static_cast<std::uint8_t>(character)));
    printer.abandon();
    printer.abandon();
    EXPECT_EQ(c.printed(), c.kept) << c.sink_name;
    ASSERT_EQ(reports.size(), 2u) << c.sink_name;
    EXPECT_EQ(reports[0], std::nullopt) << c.sink_name;
    EXPECT_EQ(reports[1], c.reported);
  }
  ::close(reader);
}

// The resident machine must go on serving its link: ending a dump and each step of delivering it
// return at once, however long the printer keeps the machine waiting.
TEST(ResidentPrinter, NeverWaitsForAPrinterThatTakesNothing) {
  testing::TestFolder folder;
  const fs::path fifo = folder.root() / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
  ASSERT_GE(reader, 0);
  const SinkBounds bounds{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
  for (const std::string& sink_name :
       {"device:" + fifo.string(), std::string("command:sleep 100")}) {
    std::optional<std::string> report;
    ResidentPrinter printer(sink_name, bounds);
    printer.report_to([&](const std::optional<std::string>& failure) { report = failure; });
    EXPECT_FALSE(printer.dump_since().has_value());
    const auto first_byte = std::chrono::system_clock::now();
    std::size_t taken = 0;
    while (taken < (1u << 20) && printer.take('x'))
      ++taken;
    EXPECT_LT(taken, 1u << 20) << sink_name << ": a full printer refuses bytes";
    const auto start = std::chrono::steady_clock::now();
    printer.finish_job();
    EXPECT_TRUE(printer.delivering());
    EXPECT_LT(std::chrono::steady_clock::now() - start, bounds.stall / 3) << sink_name;
    // The status tells of the stalled dump until its outcome is known.
    ASSERT_TRUE(printer.dump_since().has_value()) << sink_name;
    EXPECT_GE(*printer.dump_since(), first_byte);
    deliver_all(printer);
    EXPECT_FALSE(printer.dump_since().has_value()) << sink_name;
    ASSERT_TRUE(report.has_value()) << sink_name;
    EXPECT_NE(report->find("took nothing for 0.3 seconds"), std::string::npos) << *report;
  }
  ::close(reader);
}

}  // namespace
}  // namespace huetrace::host
