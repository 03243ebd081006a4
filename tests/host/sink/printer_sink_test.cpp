#include "host/sink/printer_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

TEST_F(PrinterSinks, DeviceNobodyReadsCannotBeOpened) {
  const fs::path fifo = folder_ / "printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto sink = open_printer_sink("device:" + fifo.string());
  ASSERT_TRUE(std::holds_alternative<std::string>(sink));
  EXPECT_NE(std::get<std::string>(sink).find(fifo.string()), std::string::npos);
}

TEST_F(PrinterSinks, CommandGetsTheStreamOnItsInputAndItsFailureIsReported) {
  const fs::path out = folder_ / "queued";
  const Bytes stream = stream_of(150'000);
  auto cat = opened(open_printer_sink("command:cat > '" + out.string() + "'"));
  ASSERT_NE(cat, nullptr);
  for (const std::uint8_t byte : stream)
    cat->take(byte);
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
    for (const std::uint8_t byte : stream)
      sink->take(byte);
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
