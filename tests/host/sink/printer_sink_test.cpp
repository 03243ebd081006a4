// SPDX-License-Identifier: MIT
#include "host/sink/printer_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "host/sink/file_job_record.h"
#include "tests/host/files/file_size_limit.h"
#include "tests/host/sink/loopback_printer.h"
#include "tests/host/test_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
const Expected<Done> done = Done{};

// More than any sink buffers, with every byte value, so a lost or doubled byte shows.
Bytes stream_of(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
  return bytes;
}

// Offers each byte as the engine does: again while it is refused, for at most `patience`
// without one taken. The bytes taken.
std::size_t offer(PrinterSink& sink, const Bytes& stream,
                  std::chrono::milliseconds patience = std::chrono::seconds(10)) {
  std::size_t taken = 0;
  auto last_taken = std::chrono::steady_clock::now();
  while (taken < stream.size()) {
    if (sink.take(stream[taken])) {
      ++taken;
      last_taken = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_taken >= patience) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return taken;
}

// Whether a process of `group` runs, not counting those that have ended and wait to be reaped.
bool group_is_running(pid_t group) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat_file(entry.path() / "stat");
    std::string stat;
    if (!std::getline(stat_file, stat) || stat.rfind(')') == std::string::npos)
      continue;
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0, process_group = 0;
    if (fields >> state >> parent >> process_group && process_group == group && state != 'Z')
      return true;
  }
  return false;
}

std::unique_ptr<HostPrinterSink> opened(OpenedSink sink) {
  if (!sink) {
    ADD_FAILURE() << sink.error();
    return nullptr;
  }
  return std::move(*sink);
}

constexpr SinkBounds short_bounds{std::chrono::milliseconds(400), std::chrono::milliseconds(400)};

class PrinterSinks : public ::testing::Test {
 protected:
  // Jobs appended to files are recorded in the test's own state folder.
  PrinterSinks() {
    if (const char* state = std::getenv("XDG_STATE_HOME"))
      saved_state_ = state;
    ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
  }
  ~PrinterSinks() override {
    if (saved_state_)
      ::setenv("XDG_STATE_HOME", saved_state_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }
  static Bytes read_all(const fs::path& path) { return testing::TestFolder::read(path); }
  fs::path jobs_folder() const { return folder_ / "state" / "huetrace" / "jobs"; }
  testing::TestFolder folder;
  const fs::path& folder_ = folder.root();

 private:
  std::optional<std::string> saved_state_;
};

TEST_F(PrinterSinks, FileSinkAppendsAndReplacedFileStartsAfresh) {
  const fs::path path = folder_ / "LPT1.PRN";
  std::ofstream(path) << "earlier dump";
  const Bytes stream = stream_of(200'000);
  auto sink = opened(open_printer_sink("file:" + path.string()));
  ASSERT_NE(sink, nullptr);
  for (const std::uint8_t byte : stream)
    ASSERT_TRUE(sink->take(byte));
  EXPECT_EQ(sink->finish(), done);
  Bytes expected{'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'd', 'u', 'm', 'p'};
  expected.insert(expected.end(), stream.begin(), stream.end());
  EXPECT_EQ(read_all(path), expected);

  auto given_up = opened(open_replaced_file_sink(path.string()));
  ASSERT_NE(given_up, nullptr);
  given_up->take('x');
  EXPECT_EQ(given_up->abandon_job(), path.string() + " is left as it was");
  EXPECT_EQ(given_up->finish(), done);
  EXPECT_EQ(read_all(path), expected);

  auto replacing = opened(open_replaced_file_sink(path.string()));
  ASSERT_NE(replacing, nullptr);
  replacing->take('x');
  EXPECT_EQ(replacing->finish(), done);
  EXPECT_EQ(read_all(path), Bytes{'x'});
}

// A file appended to holds whole jobs: one that fails or is given up on the way is cut off again,
// also when part of it was written, and the message says what the file keeps.
TEST_F(PrinterSinks, AppendedFileIsCutBackToItsWholeJobs) {
  const fs::path path = folder_ / "LPT1.PRN";
  const Bytes earlier = stream_of(3000), whole_job = stream_of(500);
  const Bytes job = stream_of(200'000);  // more than is buffered: part of it is on the file
  const auto take_all = [](HostPrinterSink& sink, const Bytes& bytes) {
    for (const std::uint8_t byte : bytes)
      sink.take(byte);
  };
  // The ways a job ends short, and what is said of it.
  using EndShort = std::function<std::string(std::unique_ptr<HostPrinterSink>&)>;
  const EndShort full_disk = [&](std::unique_ptr<HostPrinterSink>& sink) {
    const testing::FileSizeLimit full(fs::file_size(path) + 1000);
    take_all(*sink, job);
    const auto finished = sink->finish();
    return finished ? std::string("finished") : finished.error();
  };
  const EndShort abandoned = [&](std::unique_ptr<HostPrinterSink>& sink) {
    take_all(*sink, job);
    return sink->abandon_job();
  };
  // A sink that goes says nothing: only the file tells what became of the job.
  const EndShort dropped = [&](std::unique_ptr<HostPrinterSink>& sink) {
    take_all(*sink, job);
    sink.reset();
    return std::string();
  };
  const std::string not_kept = "the job was not kept: " + path.string();
  struct Case {
    const char* what;
    bool earlier;          // the file holds a printout already
    bool whole_job_first;  // the sink delivered a whole job before, as the resident copy does
    EndShort end_short;
    std::optional<std::string> said;  // a part of what is said of the job
  };
  const Case cases[] = {
      {"full disk", true, false, full_disk,
       "File too large; " + not_kept + " keeps its 3000 bytes of earlier printouts"},
      {"full disk, a later job", true, true, full_disk,
       not_kept + " keeps its 3500 bytes of earlier printouts"},
      {"full disk, a new file", false, false, full_disk,
       not_kept + " is left empty, as it was before the job"},
      {"abandoned", true, true, abandoned, not_kept + " keeps its 3500 bytes of earlier printouts"},
      {"dropped unfinished", true, false, dropped, std::nullopt},
  };
  for (const Case& c : cases) {
    fs::remove(path);
    Bytes expected;
    if (c.earlier) {
      folder.write("LPT1.PRN", earlier);
      expected = earlier;
    }
    auto sink = opened(open_printer_sink("file:" + path.string()));
    ASSERT_NE(sink, nullptr);
    if (c.whole_job_first) {
      take_all(*sink, whole_job);
      EXPECT_EQ(sink->flush(), done) << c.what;
      expected.insert(expected.end(), whole_job.begin(), whole_job.end());
    }
    const std::string said = c.end_short(sink);
    if (c.said) {
      EXPECT_NE(said.find(*c.said), std::string::npos) << c.what << ": " << said;
    }
    EXPECT_EQ(read_all(path), expected) << c.what;
  }
}

// A file that only grows (append-only, as root can mark one): the job given up stays on it, and
// the message says so.
TEST_F(PrinterSinks, AppendedFileThatCannotBeCutSaysItEndsInAPartialJob) {
  const fs::path path = folder_ / "LPT1.PRN";
  const Bytes earlier = stream_of(3000);
  folder.write("LPT1.PRN", earlier);
  const int marked = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(marked, 0);
  int flags = 0;
  bool append_only = ::ioctl(marked, FS_IOC_GETFLAGS, &flags) == 0;
  flags |= FS_APPEND_FL;
  append_only = append_only && ::ioctl(marked, FS_IOC_SETFLAGS, &flags) == 0;
  std::string said;
  if (append_only) {
    auto sink = opened(open_printer_sink("file:" + path.string()));
    for (const std::uint8_t byte : stream_of(200'000))
      sink->take(byte);
    said = sink->abandon_job();
    flags &= ~FS_APPEND_FL;
    ::ioctl(marked, FS_IOC_SETFLAGS, &flags);  // so that the test folder can go
  }
  ::close(marked);
  if (!append_only)
    GTEST_SKIP() << "this file system or user cannot mark a file append-only";
  EXPECT_EQ(said, path.string() +
                      " now ends in a partial job (it could not be cut off: Operation not "
                      "permitted)");
  EXPECT_GT(fs::file_size(path), earlier.size());
}

// Two writers of one file: the second job waits, buffered, while the first holds the file, says
// so, and follows it whole once it ends; one kept waiting past the stall's bound fails, writing
// nothing.
TEST_F(PrinterSinks, AppendedJobWaitsForTheJobThatHoldsTheFile) {
  const fs::path path = folder_ / "LPT1.PRN";
  const Bytes first = stream_of(100'000), second = stream_of(90'000);  // each past a buffer
  for (const bool first_ends : {true, false}) {
    fs::remove(path);
    auto holder = opened(open_printer_sink("file:" + path.string()));
    auto waiter = opened(open_printer_sink("file:" + path.string(), short_bounds));
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(waiter, nullptr);
    std::vector<std::string> notes;
    waiter->tell_notes_to([&](const std::string& note) { notes.push_back(note); });
    EXPECT_EQ(offer(*holder, first), first.size());  // a buffer of it is on the file
    const std::size_t held = offer(*waiter, second, std::chrono::milliseconds(50));
    EXPECT_LT(held, second.size());
    EXPECT_EQ(waiter->deliver_now(false), HostPrinterSink::Delivery::pending);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), "waiting for " + path.string() +
                                 ": another printout is being "
                                 "written to it");
    if (!first_ends) {
      const auto finished = waiter->finish();
      ASSERT_FALSE(finished);
      EXPECT_NE(
          finished.error().find(path.string() + " was held by another printout for 0.4 seconds"),
          std::string::npos)
          << finished.error();
      holder->abandon_job();
      EXPECT_EQ(read_all(path), Bytes{});
      continue;
    }
    EXPECT_EQ(holder->finish(), done);
    const Bytes rest(second.begin() + static_cast<std::ptrdiff_t>(held), second.end());
    EXPECT_EQ(offer(*waiter, rest), rest.size());
    EXPECT_EQ(waiter->finish(), done);
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(read_all(path), expected);
    EXPECT_TRUE(fs::is_empty(jobs_folder())) << "a whole job leaves no record";
  }
}

// A writer that died in the middle of a job (here: the file locked, the job recorded, part of it
// written, and the file closed without an end) leaves its part behind. The next job to the file
// cuts it off before it writes, or the next resident copy does as it starts; either says so, once.
TEST_F(PrinterSinks, JobOfAWriterThatDiedIsCutOffOnceByWhoeverTakesTheFileNext) {
  const fs::path path = folder_ / "LPT1.PRN";
  const Bytes earlier = stream_of(3000), partial = stream_of(500), next = stream_of(700);
  const auto die_in_the_middle = [&] {
    folder.write("LPT1.PRN", earlier);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);
    EXPECT_EQ(FileJobRecord(descriptor, path.string()).begin(3000), std::nullopt);
    ASSERT_EQ(::write(descriptor, partial.data(), partial.size()), 500);
    ::close(descriptor);
  };
  const std::string cut = path.string() +
                          ": the 500 bytes of an unfinished printout were cut off (the program "
                          "writing it ended in the middle of it)";

  die_in_the_middle();
  auto sink = opened(open_printer_sink("file:" + path.string()));
  ASSERT_NE(sink, nullptr);
  std::vector<std::string> notes;
  sink->tell_notes_to([&](const std::string& note) { notes.push_back(note); });
  EXPECT_EQ(offer(*sink, next), next.size());
  EXPECT_EQ(sink->finish(), done);
  EXPECT_EQ(notes, std::vector{cut});
  Bytes expected = earlier;
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(read_all(path), expected);

  die_in_the_middle();
  {
    // A live writer's file is its own: left as it is while it holds it.
    const int live = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    EXPECT_EQ(cut_unfinished_jobs(jobs_folder()), std::vector<std::string>{});
    ::close(live);
  }
  EXPECT_EQ(cut_unfinished_jobs(jobs_folder()), std::vector{cut});
  EXPECT_EQ(read_all(path), earlier);
  EXPECT_EQ(cut_unfinished_jobs(jobs_folder()), std::vector<std::string>{});

  // The file is gone since: nothing to cut, and the record goes with a word.
  die_in_the_middle();
  fs::remove(path);
  const auto said = cut_unfinished_jobs(jobs_folder());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("an unfinished printout to it was not cut off"), std::string::npos)
      << said[0];
  EXPECT_TRUE(fs::is_empty(jobs_folder()));
}

TEST_F(PrinterSinks, DeviceThatTakesNothingLeavesBytesNotTakenUntilItReadsAgain) {
  const fs::path fifo = folder_ / "printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto sink = opened(open_printer_sink("device:" + fifo.string()));
  ASSERT_NE(sink, nullptr);

  // Nobody reads: once the FIFO and the sink's buffer are full, a byte is not taken.
  const Bytes stream = stream_of(1 << 20);
  std::size_t taken = 0;
  while (taken < stream.size() && sink->take(stream[taken]))
    ++taken;
  ASSERT_LT(taken, stream.size());
  EXPECT_FALSE(sink->take(stream[taken])) << "a refused byte stays refused while nothing reads";

  // The reader drains the FIFO; the same byte offered again is taken, and so is the rest.
  Bytes received(stream.size() + 1);
  std::size_t got = 0;
  const auto drain = [&] {
    for (ssize_t n; (n = ::read(reader, received.data() + got, received.size() - got)) > 0;) {
      got += static_cast<std::size_t>(n);
    }
  };
  while (taken < stream.size()) {
    drain();
    while (taken < stream.size() && sink->take(stream[taken]))
      ++taken;
  }
  drain();
  // At most one buffer is left, which the drained FIFO holds: finish() delivers it.
  const auto finished = sink->finish();
  drain();
  ::close(reader);
  EXPECT_EQ(finished, done);
  received.resize(got);
  EXPECT_EQ(received, stream);
}

// A resident printer keeps its sink across dumps: each dump's bytes must arrive when it ends.
TEST_F(PrinterSinks, FlushDeliversWhatIsBufferedAndTakesMoreAfterIt) {
  const fs::path file = folder_ / "LPT1.PRN";
  const fs::path fifo = folder_ / "printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Bytes from_fifo;
  const auto read_fifo = [&] {
    std::uint8_t buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
      from_fifo.insert(from_fifo.end(), buffer, buffer + n);
    return from_fifo;
  };
  struct Case {
    std::string sink_name;
    std::function<Bytes()> delivered;
  };
  const Case cases[] = {
      {"file:" + file.string(), [&] { return read_all(file); }},
      {"device:" + fifo.string(), read_fifo},
  };
  for (const Case& c : cases) {
    auto sink = opened(open_printer_sink(c.sink_name));
    ASSERT_NE(sink, nullptr);
    Bytes expected;
    for (const std::size_t dump : {100, 3000}) {
      const Bytes stream = stream_of(dump);
      for (const std::uint8_t byte : stream)
        ASSERT_TRUE(sink->take(byte));
      EXPECT_EQ(sink->flush(), done) << c.sink_name;
      expected.insert(expected.end(), stream.begin(), stream.end());
      EXPECT_EQ(c.delivered(), expected) << c.sink_name << " after a dump of " << dump;
    }
    EXPECT_EQ(sink->finish(), done) << c.sink_name;
  }
  ::close(reader);
}

TEST_F(PrinterSinks, FifoNobodyReadsCannotBeOpenedAsADeviceOrAFile) {
  const fs::path fifo = folder_ / "printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* kind : {"device:", "file:"}) {
    const auto sink = open_printer_sink(std::string(kind) + fifo.string());
    ASSERT_TRUE(!sink.has_value()) << kind;
    EXPECT_NE(sink.error().find(fifo.string() + ": nothing reads it"), std::string::npos)
        << sink.error();
  }
}

// However the printer is reached, one that takes nothing refuses bytes, and the bound that the
// engine has waited out is the whole wait: the end of the dump adds none.
TEST_F(PrinterSinks, PrinterThatTakesNothingFailsOnceItsBoundIsOver) {
  const fs::path fifo = folder_ / "printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // and never reads
  ASSERT_GE(reader, 0);
  const std::string stalled[] = {"device:" + fifo.string(), "file:" + fifo.string(),
                                 "command:sleep 100"};
  const Bytes stream = stream_of(1 << 20);
  for (const std::string& sink_name : stalled) {
    auto sink = opened(open_printer_sink(sink_name, short_bounds));
    ASSERT_NE(sink, nullptr);
    EXPECT_LT(offer(*sink, stream, short_bounds.stall), stream.size()) << sink_name;
    const auto start = std::chrono::steady_clock::now();
    const auto finished = sink->finish();
    EXPECT_LT(std::chrono::steady_clock::now() - start, short_bounds.stall) << sink_name;
    ASSERT_FALSE(finished) << sink_name;
    EXPECT_NE(finished.error().find("took nothing for 0.4 seconds"), std::string::npos)
        << finished.error();
  }
  ::close(reader);
}

// The stream fits the pipe; the command has its input's end and goes on: it is stopped with what
// its shell started, by SIGKILL when it ignores SIGTERM, and the dump's result says so.
TEST_F(PrinterSinks, CommandStillRunningAfterItsStreamIsStoppedAndReported) {
  const fs::path pid_file = folder_ / "pid";
  for (const std::string ignore : {"", "trap '' TERM; "}) {
    const std::string command =
        ignore + "echo $$ > '" + pid_file.string() + "'; cat > /dev/null; sleep 100";
    auto sink = opened(open_printer_sink("command:" + command, short_bounds));
    ASSERT_NE(sink, nullptr);
    const Bytes stream = stream_of(1000);
    EXPECT_EQ(offer(*sink, stream), stream.size());
    const auto finished = sink->finish();
    ASSERT_FALSE(finished) << command;
    EXPECT_NE(finished.error().find(
                  "was still running 0.4 seconds after its stream ended, and was stopped"),
              std::string::npos)
        << finished.error();
    pid_t command_pid = 0;
    std::ifstream(pid_file) >> command_pid;
    ASSERT_GT(command_pid, 0);
    EXPECT_FALSE(group_is_running(command_pid)) << command << ": the shell or its sleep runs on";
  }
}

TEST_F(PrinterSinks, CommandGetsTheStreamOnItsInputAndItsFailureIsReported) {
  const fs::path out = folder_ / "queued";
  const Bytes stream = stream_of(150'000);
  auto cat = opened(open_printer_sink("command:cat > '" + out.string() + "'"));
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(offer(*cat, stream), stream.size());
  EXPECT_EQ(cat->finish(), done);
  EXPECT_EQ(read_all(out), stream);

  struct Case {
    const char* command;
    const char* reported;
  };
  const Case failing[] = {
      {"cat > /dev/null; exit 3", "exited with status 3"},
      {"no-such-print-command-here", "exited with status 127"},
      {"head -c 10 > /dev/null", "stopped reading"},  // its end must not end this process
      {"kill -9 $$", "signal 9"},
  };
  for (const Case& c : failing) {
    auto sink = opened(open_printer_sink(std::string("command:") + c.command));
    ASSERT_NE(sink, nullptr);
    offer(*sink, stream);
    const auto finished = sink->finish();
    ASSERT_FALSE(finished) << c.command;
    EXPECT_NE(finished.error().find(c.reported), std::string::npos) << finished.error();
  }
}

using testing::LoopbackPrinter;

// A printer on the network gets every byte, over IPv4 and IPv6, and the job is over only once the
// printer has closed the connection after the stream's end.
TEST(SocketSink, PrinterGetsTheStreamByteForByte) {
  const Bytes stream = stream_of(1 << 20);
  for (const auto family : {LoopbackPrinter::Family::ipv4, LoopbackPrinter::Family::ipv6}) {
    LoopbackPrinter printer(LoopbackPrinter::Behaviour::prints, family);
    if (!printer.listening()) {
      EXPECT_EQ(family, LoopbackPrinter::Family::ipv6) << "no listener on 127.0.0.1";
      continue;
    }
    auto sink = opened(open_printer_sink("socket:" + printer.address()));
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(offer(*sink, stream), stream.size()) << printer.address();
    EXPECT_EQ(sink->finish(), done) << printer.address();
    EXPECT_EQ(printer.received(), stream) << printer.address();
  }
}

// However the printer fails, the job ends within the bounds, with a reason that names the printer.
TEST(SocketSink, PrinterThatFailsEndsTheJobWithinItsBoundsAndSaysWhy) {
  constexpr auto bound = std::chrono::milliseconds(400);
  constexpr SinkBounds bounds{bound, bound, bound};
  std::uint16_t closed_port = 0;
  {
    const LoopbackPrinter gone(LoopbackPrinter::Behaviour::prints);
    closed_port = gone.port();
  }
  struct Case {
    const char* what;
    LoopbackPrinter::Behaviour behaviour;
    std::size_t bytes;
    std::string reason;
    bool port_closed = false;  // the printer's port is one where nobody listens any more
  };
  const Case cases[] = {
      {"nobody listens", LoopbackPrinter::Behaviour::prints, 1000, "Connection refused", true},
      {"never answers", LoopbackPrinter::Behaviour::never_answers, 1000,
       "did not answer within 0.4 seconds"},
      {"resets", LoopbackPrinter::Behaviour::resets, 1 << 20,
       "ended the connection before the stream's end"},
      {"never reads, the stream held by the network", LoopbackPrinter::Behaviour::never_reads, 1000,
       "took the whole stream but did not close the connection within 0.4 seconds"},
      {"never reads, more than the network holds", LoopbackPrinter::Behaviour::never_reads,
       32 << 20, "took nothing for 0.4 seconds"},
  };
  for (const Case& c : cases) {
    LoopbackPrinter printer(c.behaviour);
    ASSERT_TRUE(printer.listening());
    const std::string address =
        c.port_closed ? "127.0.0.1:" + std::to_string(closed_port) : printer.address();
    auto sink = opened(open_printer_sink("socket:" + address, bounds));
    ASSERT_NE(sink, nullptr);
    const Bytes stream = stream_of(c.bytes);
    offer(*sink, stream, bound);
    // Offering 32 MiB a byte at a time takes what the machine takes; from the last byte offered
    // on, the sink's bounds hold.
    const auto offered = std::chrono::steady_clock::now();
    const auto finished = sink->finish();
    EXPECT_LT(std::chrono::steady_clock::now() - offered, 4 * bound) << c.what;
    ASSERT_FALSE(finished) << c.what;
    EXPECT_NE(finished.error().find("the printer at " + address), std::string::npos)
        << finished.error();
    EXPECT_NE(finished.error().find(c.reason), std::string::npos)
        << c.what << ": " << finished.error();
  }
}

TEST(SocketSink, HostThatCannotBeFoundIsAnErrorAtOnce) {
  // A name with an empty label is refused by the resolver itself, without asking the network.
  const auto sink = open_printer_sink("socket:no..such.printer:9100");
  ASSERT_TRUE(!sink.has_value());
  EXPECT_NE(sink.error().find("cannot find the printer host 'no..such.printer'"), std::string::npos)
      << sink.error();
}

TEST(PrinterSinkName, NamesTheWaysASinkIsWritten) {
  for (const char* sink_name :
       {"LPT1.PRN", "lpt:/dev/lp0", "file:", "device:", "command:", "socket:", "tcp:x:9100"}) {
    const auto sink = open_printer_sink(sink_name);
    EXPECT_TRUE(!sink.has_value()) << sink_name;
  }
}

}  // namespace
}  // namespace huetrace::host
