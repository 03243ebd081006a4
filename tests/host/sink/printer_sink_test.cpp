#include "host/sink/printer_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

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
  if (auto* error = std::get_if<std::string>(&sink)) {
    ADD_FAILURE() << *error;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<HostPrinterSink>>(sink));
}

class PrinterSinks : public ::testing::Test {
 protected:
  static Bytes read_all(const fs::path& path) { return testing::TestFolder::read(path); }
  testing::TestFolder folder;
  const fs::path& folder_ = folder.root();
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

  auto replacing = opened(open_replaced_file_sink(path.string()));
  ASSERT_NE(replacing, nullptr);
  replacing->take('x');
  EXPECT_EQ(replacing->finish(), done);
  EXPECT_EQ(read_all(path), Bytes{'x'});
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
    ASSERT_TRUE(std::holds_alternative<std::string>(sink)) << kind;
    EXPECT_NE(std::get<std::string>(sink).find(fifo.string() + ": nothing reads it"),
              std::string::npos)
        << std::get<std::string>(sink);
  }
}

constexpr SinkBounds short_bounds{std::chrono::milliseconds(400), std::chrono::milliseconds(400)};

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
    const auto* error = error_of(finished);
    ASSERT_NE(error, nullptr) << sink_name;
    EXPECT_NE(error->find("took nothing for 0.4 seconds"), std::string::npos) << *error;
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
    const auto* error = error_of(finished);
    ASSERT_NE(error, nullptr) << command;
    EXPECT_NE(error->find("was still running 0.4 seconds after its stream ended, and was stopped"),
              std::string::npos)
        << *error;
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
    const auto* error = error_of(finished);
    ASSERT_NE(error, nullptr) << c.command;
    EXPECT_NE(error->find(c.reported), std::string::npos) << *error;
  }
}

TEST(PrinterSinkSpec, NamesTheWaysASinkIsWritten) {
  for (const char* sink_name : {"LPT1.PRN", "lpt:/dev/lp0", "file:", "device:", "command:"}) {
    const auto sink = open_printer_sink(sink_name);
    EXPECT_TRUE(std::holds_alternative<std::string>(sink)) << sink_name;
  }
}

}  // namespace
}  // namespace huetrace::host
