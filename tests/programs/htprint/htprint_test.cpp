// SPDX-License-Identifier: MIT
// htprint as a user runs it: the built binary, in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "host/snapshot/snapshot_png_encode.h"
#include "pc/common/settings/settings_block.h"
#include "tests/host/files/file_size_limit.h"
#include "tests/host/sink/loopback_printer.h"
#include "tests/host/snapshot/dump_stream_rules.h"
#include "tests/host/test_folder.h"
#include "tests/programs/htprint/htprint_run.h"

namespace huetrace {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::contains;
using testing::ends_with_reset;
using testing::mode_line;
using testing::settings_file;

class Htprint : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes screen;
    for (int cell = 0; cell < 80 * 25; ++cell)
      screen.insert(screen.end(), {'H', 0x1E});
    folder_.write("screen.bin", screen);
    folder_.write("screen40.bin", Bytes(screen.begin(), screen.begin() + 2 * 40 * 25));
    host::PngPicture picture{640, 200, {}, Bytes(640 * 200 * 3, 0)};
    for (std::size_t i = 0; i < picture.samples.size(); i += 3 * 7)
      picture.samples[i] = 0xAA;  // red
    folder_.write("picture.png", host::encode_png(picture).value());
  }

  std::string path(const std::string& name) const { return folder_.path(name); }
  static Bytes read_all(const std::string& file) { return testing::TestFolder::read(file); }
  void write_all(const std::string& file, const Bytes& bytes) const {
    folder_.write(std::filesystem::path(file).filename().string(), bytes);
  }

  testing::ProgramOutcome run(std::vector<std::string> args, const std::string& terminal = "",
                              const std::string& input = "/dev/null") const {
    return testing::run_htprint(std::move(args), folder_, terminal, input);
  }
  // The stream htprint prints for a snapshot file, with `options` before it.
  Bytes stream_of(std::vector<std::string> options, const std::string& snapshot) const {
    options.insert(options.end(), {"-o", path("stream.prn"), path(snapshot)});
    const testing::ProgramOutcome result = run(options);
    EXPECT_EQ(result.status, 0) << snapshot << ": " << result.err;
    return read_all(path("stream.prn"));
  }

  testing::TestFolder folder_;
};

TEST_F(Htprint, PrintsASnapshotToAFileAndNothingElseToStandardOutput) {
  struct Case {
    std::vector<std::string> options;
    std::string snapshot;
    std::string mode_line;
  };
  const Case cases[] = {
      {{}, "screen.bin", mode_line(3, 80, 25)},
      {{"--mono"}, "screen.bin", mode_line(7, 80, 25)},
      {{"--mode", "0x83"}, "screen.bin", mode_line(3, 80, 25)},
      {{"--columns", "40"}, "screen40.bin", mode_line(1, 40, 25)},
      {{}, "picture.png", mode_line(14, 640, 200)},
      {{"--mode", "0x8E"}, "picture.png", mode_line(14, 640, 200)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", path("out.prn"), path(c.snapshot)});
    const testing::ProgramOutcome result = run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.empty());
    const Bytes stream = read_all(path("out.prn"));
    EXPECT_TRUE(contains(stream, c.mode_line)) << c.mode_line;
    EXPECT_TRUE(ends_with_reset(stream));
  }
}

TEST_F(Htprint, OutputIsAFileReplacedAnAppendedFileACommandOrStandardOutput) {
  write_all(path("out.prn"), Bytes(5000, 'x'));
  ASSERT_EQ(run({"-o", path("out.prn"), path("screen.bin")}).status, 0);
  const Bytes once = read_all(path("out.prn"));
  EXPECT_TRUE(contains(once, mode_line(3, 80, 25)));
  EXPECT_FALSE(contains(once, "xxxx"));

  ASSERT_EQ(run({"-o", "file:" + path("out.prn"), path("screen.bin")}).status, 0);
  Bytes twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(read_all(path("out.prn")), twice);

  ASSERT_EQ(run({"-o", "command:cat > '" + path("queued.prn") + "'", path("screen.bin")}).status,
            0);
  EXPECT_EQ(read_all(path("queued.prn")), once);

  const testing::ProgramOutcome to_stdout = run({"-o", "-", path("screen.bin")});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(to_stdout.out, once);
  EXPECT_EQ(to_stdout.err, "");
}

// A printer on the network gets the stream the file gets; one that fails ends the run within its
// bounds (shortened here) with exit status 3 and the reason.
TEST_F(Htprint, SocketOutputGoesToANetworkPrinterAndAFailingOneExits3) {
  using testing::LoopbackPrinter;
  const Bytes stream = stream_of({}, "screen.bin");
  {
    LoopbackPrinter printer(LoopbackPrinter::Behaviour::prints);
    ASSERT_TRUE(printer.listening());
    const testing::ProgramOutcome result =
        run({"-o", "socket:" + printer.address(), path("screen.bin")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(printer.received(), stream);
  }
  std::uint16_t closed_port = 0;
  {
    const LoopbackPrinter gone(LoopbackPrinter::Behaviour::prints);
    closed_port = gone.port();
  }
  struct Case {
    LoopbackPrinter::Behaviour behaviour;
    std::string reason;
    bool port_closed = false;
  };
  const Case cases[] = {
      {LoopbackPrinter::Behaviour::prints, "Connection refused", true},
      {LoopbackPrinter::Behaviour::resets, "ended the connection before the stream's end"},
      // It took nothing, or all of it and never closed: the network holds more or less of it.
      {LoopbackPrinter::Behaviour::never_reads, " 0.5 seconds"},
  };
  for (const Case& c : cases) {
    LoopbackPrinter printer(c.behaviour);
    const std::string address =
        c.port_closed ? "127.0.0.1:" + std::to_string(closed_port) : printer.address();
    const auto start = std::chrono::steady_clock::now();
    const testing::ProgramOutcome result =
        testing::run_program("/usr/bin/env",
                             {"HUETRACE_SINK_BOUNDS_MS=500", HUETRACE_HTPRINT_PATH, "-o",
                              "socket:" + address, path("picture.png")},
                             folder_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.reason;
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("htprint: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("the printer at " + address), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
}

// A word and a colon before a name make a sink name: one of no known kind is refused, and writes
// no file; a file whose name has a colon is still written through file:.
TEST_F(Htprint, OutputOfAnUnknownSinkKindIsRefusedAndMakesNoFile) {
  const testing::ProgramOutcome refused = run({"-o", "tcp:x", path("screen.bin")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("'tcp:' in 'tcp:x' is no kind of printer sink: a printer sink is "
                             "file:PATH, device:PATH, command:CMD, pdf:FOLDER, pdf+prn:FOLDER or "
                             "socket:HOST[:PORT] (a file whose name has a colon is file:tcp:x or "
                             "./tcp:x)"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists("tcp:x"));
  const testing::ProgramOutcome bad_port = run({"-o", "socket:printer:0", path("screen.bin")});
  EXPECT_EQ(bad_port.status, 2);
  EXPECT_NE(bad_port.err.find("the port '0' is no number from 1 to 65535"), std::string::npos)
      << bad_port.err;

  EXPECT_EQ(run({"-o", "file:" + path("tcp:x"), path("screen.bin")}).status, 0);
  EXPECT_EQ(read_all(path("tcp:x")), stream_of({}, "screen.bin"));
}

TEST_F(Htprint, SettingsChooseThePortAndTheSavedSettingsHoldTheCorrections) {
  SettingsBlock settings = builtin_block;
  settings.lpt_port = 2;  // LPT3
  settings.magnify = 6;   // a narrow printer: 4, and a 640-wide screen needs landscape
  settings.text_inks[3] = ink::yellow;
  write_all(path("wide.cfg"), settings_file(settings));
  const testing::ProgramOutcome result =
      run({"--settings", path("wide.cfg"), "--save-settings", path("after.cfg"), "-o",
           path("out.prn"), path("picture.png")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(ends_with_reset(read_all(path("out.prn"))));

  const Bytes saved = read_all(path("after.cfg"));
  ASSERT_EQ(saved.size(), settings_size);
  SettingsBytes saved_bytes;
  std::copy(saved.begin(), saved.end(), saved_bytes.begin());
  const SettingsBlock after = settings_from_bytes(saved_bytes);
  EXPECT_TRUE(is_valid_settings_file(after, SettingsReader::installer));
  EXPECT_TRUE(is_valid_settings_file(after, SettingsReader::utility));
  SettingsBlock expected = settings;
  expected.magnify = 4;
  expected.set(option::landscape);
  expected.checksum = after.checksum;
  EXPECT_EQ(settings_bytes(after), settings_bytes(expected));
}

TEST_F(Htprint, ExitStatusSaysWhatWentWrong) {
  SettingsBlock bad_checksum = builtin_block;
  Bytes wrong = settings_file(bad_checksum);
  wrong[0] ^= 1;
  write_all(path("wrong.cfg"), wrong);
  SettingsBlock no_port = builtin_block;
  no_port.lpt_port = 5;
  write_all(path("noport.cfg"), settings_file(no_port));
  write_all(path("odd.bin"), Bytes(4001, 0x20));
  write_all(path("big.png"), host::encode_png({800, 600, {}, Bytes(800 * 600 * 3, 0)}).value());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;  // part of the message on stderr
  };
  const Case cases[] = {
      {{}, 2, "no snapshot"},
      {{"--frobnicate", path("screen.bin")}, 2, "--frobnicate"},
      {{"--mode", "0x1FF", path("screen.bin")}, 2, "--mode"},
      {{"--mode"}, 2, "needs a value"},
      {{"--columns", "50", path("screen.bin")}, 2, "40 or 80"},
      {{"--format", "gif", path("screen.bin")}, 2, "gif"},
      {{"-o", "", path("screen.bin")}, 2, "-o: an empty file name"},
      {{""}, 2, "an empty file name for the snapshot"},
      {{"--wide", "--preview", path("p.png"), "--narrow", path("screen.bin")},
       2,
       "--narrow: goes not with --wide"},
      {{"--preview", path("p.gif"), path("screen.bin")},
       2,
       "'" + path("p.gif") + "': a preview is written as FILE.png or FILE.pdf"},
      {{path("screen.bin"), path("picture.png")}, 2, "one snapshot"},
      {{path("odd.bin")}, 2, path("odd.bin")},
      {{path("big.png")}, 2, "800x600"},
      {{path("missing.bin")}, 2, path("missing.bin")},
      {{"--mode", "0x0D", path("screen.bin")}, 2, "not a text mode"},
      {{"--settings", path("wrong.cfg"), path("screen.bin")}, 1, path("wrong.cfg")},
      {{"--settings", path("missing.cfg"), path("screen.bin")}, 1, path("missing.cfg")},
      {{"--settings", path("noport.cfg"), path("screen.bin")}, 1, "lpt_port 5"},
      {{"-o", path("no/such/folder/out.prn"), path("screen.bin")}, 3, "no/such/folder"},
      {{"-o", "command:cat > /dev/null; exit 4", path("screen.bin")}, 3, "status 4"},
      {{"--save-settings", path("no/such/folder/x.cfg"), "-o", path("printed.prn"),
        path("screen.bin")},
       3,
       "x.cfg"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (c.status != 3)
      args.insert(args.begin(), {"-o", path("out.prn")});
    const testing::ProgramOutcome result = run(args);
    EXPECT_EQ(result.status, c.status) << c.said << ": " << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(path("out.prn")))
      << "a refused snapshot or settings file prints nothing";
  EXPECT_FALSE(std::filesystem::exists(path("p.gif")));
}

// - is standard input for --settings and standard output for --save-settings, where neither is
// taken by the snapshot or the stream; --preview's pages are files only.
TEST_F(Htprint, SettingsComeFromStandardInputAndGoToStandardOutput) {
  SettingsBlock settings = builtin_block;
  settings.text_inks[3] = ink::yellow;
  write_all(path("my.cfg"), settings_file(settings));
  const testing::ProgramOutcome piped =
      run({"--settings=-", "--save-settings", "-", "-o", path("out.prn"), path("screen.bin")}, "",
          path("my.cfg"));
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, settings_file(settings));
  EXPECT_TRUE(ends_with_reset(read_all(path("out.prn"))));

  struct Refusal {
    std::vector<std::string> args;
    std::string said;
  };
  const Refusal refusals[] = {
      {{"--settings", "-", "--format=bin", "-"}, "cannot both be standard input"},
      {{"--save-settings", "-", path("screen.bin")}, "needs -o FILE"},
      {{"--save-settings", "-", "-o-", path("screen.bin")}, "needs -o FILE"},
      {{"--preview", "-", "-o", path("x.prn"), path("screen.bin")}, "takes a file name"},
  };
  for (const Refusal& refusal : refusals) {
    const testing::ProgramOutcome result = run(refusal.args, "", path("my.cfg"));
    EXPECT_EQ(result.status, 2) << refusal.said;
    EXPECT_NE(result.err.find(refusal.said), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << refusal.said;
  }
  EXPECT_FALSE(std::filesystem::exists(path("x.prn")));
  EXPECT_FALSE(std::filesystem::exists(folder_.root() / "-"));
}

// Names, links and "file:" prefixes aside: an output that is an input or another output of the
// same run is refused before anything is written.
TEST_F(Htprint, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  write_all(path("my.cfg"), settings_file(builtin_block));
  std::filesystem::create_hard_link(path("screen.bin"), path("hard.bin"));
  std::filesystem::create_symlink(path("my.cfg"), path("link.cfg"));
  const Bytes screen = read_all(path("screen.bin"));
  const Bytes settings = read_all(path("my.cfg"));
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const Case cases[] = {
      {{"-o", path("screen.bin")}, "-o " + path("screen.bin") + " is the snapshot"},
      {{"-o", "file:" + path("hard.bin")}, "is the snapshot"},
      {{"-o", path("x.prn"), "--save-settings", path("hard.bin")}, "is the snapshot"},
      {{"--settings", path("my.cfg"), "-o", path("link.cfg")}, "is the settings file"},
      {{"--settings", path("link.cfg"), "-o", path("x.prn"), "--save-settings", path("my.cfg")},
       "--save-settings " + path("my.cfg") + " is the settings file"},
      {{"-o", path("x.prn"), "--save-settings", folder_.root().string() + "/./x.prn"},
       "name one file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(path("screen.bin"));
    const testing::ProgramOutcome result = run(args);
    EXPECT_EQ(result.status, 2) << c.said;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_EQ(read_all(path("screen.bin")), screen);
    EXPECT_EQ(read_all(path("my.cfg")), settings);
    EXPECT_FALSE(std::filesystem::exists(path("x.prn"))) << c.said;
  }
}

// A disk that fills up: every file the run would have replaced keeps its old contents, and no
// temporary file is left beside it.
TEST_F(Htprint, AFullDiskKeepsTheOldFiles) {
  const Bytes old(300, 'o');
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string kept;
    bool signal_ignored = true;  // else SIGXFSZ as `ulimit -f` gives it
  };
  const Case cases[] = {
      {{"-o", path("out.prn")}, 3, "out.prn"},
      {{"-o", "/dev/null", "--preview", path("out.png")}, 4, "out.png"},
      {{"-o", path("out.prn")}, 3, "out.prn", false},
  };
  for (const Case& c : cases) {
    write_all(path(c.kept), old);
    std::vector<std::string> args = c.args;
    args.push_back(path("picture.png"));
    testing::ProgramOutcome result;
    {
      testing::FileSizeLimit full_disk(2048, c.signal_ignored);
      result = run(args);
    }
    EXPECT_EQ(result.status, c.status) << c.kept << ": " << result.err;
    EXPECT_NE(result.err.find(c.kept), std::string::npos) << result.err;
    EXPECT_EQ(read_all(path(c.kept)), old) << c.kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.root()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// Printouts appended to a file to print later: one that fails on a full disk is cut off again,
// so the next one follows the earlier ones whole, and not inside a half-written picture.
TEST_F(Htprint, AFailedPrintoutIsCutOffTheFileItWasAppendedTo) {
  const Bytes text_job = stream_of({}, "screen.bin");
  const std::string printouts = path("printouts.prn");
  ASSERT_EQ(run({"-o", "file:" + printouts, path("screen.bin")}).status, 0);
  testing::ProgramOutcome failed;
  {
    testing::FileSizeLimit full_disk(text_job.size() + 2048);
    failed = run({"-o", "file:" + printouts, path("picture.png")});
  }
  EXPECT_EQ(failed.status, 3);
  EXPECT_EQ(failed.err, "htprint: cannot write " + printouts +
                            ": File too large; the job was not kept: " + printouts + " keeps its " +
                            std::to_string(text_job.size()) + " bytes of earlier printouts\n");
  EXPECT_EQ(read_all(printouts), text_job);
  ASSERT_EQ(run({"-o", "file:" + printouts, path("screen.bin")}).status, 0);
  Bytes twice = text_job;
  twice.insert(twice.end(), text_job.begin(), text_job.end());
  EXPECT_EQ(read_all(printouts), twice);
}

// A settings file must be a file: a FIFO nobody writes to or an endless device ends at once.
TEST_F(Htprint, ASettingsFileThatIsNoFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(path("fifo.cfg").c_str(), 0600), 0);
  for (const std::string& settings : {path("fifo.cfg"), std::string("/dev/zero"), path("")}) {
    const testing::ProgramOutcome result =
        run({"--settings", settings, "-o", path("out.prn"), path("screen.bin")});
    EXPECT_EQ(result.status, 1) << settings;
    EXPECT_NE(result.err.find(" not a file"), std::string::npos) << result.err;
  }
}

TEST_F(Htprint, RefusesToWriteTheStreamToATerminalUnlessAskedTo) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string slave = ptsname(terminal);
  const testing::ProgramOutcome refused = run({path("screen.bin")}, slave);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("terminal"), std::string::npos) << refused.err;
  ::close(terminal);
}

// 80x25 text memory: `text` in `attribute` from the top left, the rest blank in 07h.
Bytes text_screen(const std::vector<std::pair<std::string, std::uint8_t>>& runs) {
  Bytes screen;
  for (const auto& [text, attribute] : runs) {
    for (const char character : text)
      screen.insert(screen.end(), {static_cast<std::uint8_t>(character), attribute});
  }
  while (screen.size() < 2u * 80 * 25)
    screen.insert(screen.end(), {' ', 0x07});
  return screen;
}

Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST_F(Htprint, ArtAndTerminalOutputPrintAsTheSameScreenSavedAsText) {
  // A terminal's colours, a DOS art file's full row that wraps by itself, and the .bin of the
  // screen both show.
  const std::string art =
      "\x1b[44;93mHi\x1b[0m there\r\n\x1b[31m" + std::string(80, '=') + "\x1b[1mX\x1b[0m";
  write_all(path("art.ans"), bytes_of(art));
  write_all(path("same.bin"), text_screen({{"Hi", 0x1E},
                                           {" there", 0x07},
                                           {std::string(80 - 8, ' '), 0x07},
                                           {std::string(80, '='), 0x04},
                                           {"X", 0x0C}}));
  const Bytes from_bin = stream_of({}, "same.bin");
  EXPECT_EQ(stream_of({}, "art.ans"), from_bin);

  const testing::ProgramOutcome piped =
      run({"--format", "ansi", "-o", path("piped.prn"), "-"}, "", path("art.ans"));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read_all(path("piped.prn")), from_bin);
  const testing::ProgramOutcome piped_bin =
      run({"--format", "bin", "-o", path("piped.prn"), "-"}, "", path("same.bin"));
  EXPECT_EQ(piped_bin.status, 0) << piped_bin.err;
  EXPECT_EQ(read_all(path("piped.prn")), from_bin);

  const testing::ProgramOutcome unnamed = run({"-o", path("none.prn"), "-"}, "", path("art.ans"));
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_NE(unnamed.err.find("standard input"), std::string::npos) << unnamed.err;
  EXPECT_NE(unnamed.err.find("--format"), std::string::npos) << unnamed.err;

  write_all(path("broken.ans"), bytes_of("AB\x1b[1;3"));
  const testing::ProgramOutcome broken =
      run({"--format", "ansi", "-o", path("none.prn"), "-"}, "", path("broken.ans"));
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.err.rfind("htprint: standard input: at offset 2", 0), 0u) << broken.err;
}

// Art is a series of 25-row screens: the first prints, or with --all-screens every one, on the
// same paper as one printout, its header at the start and its credit line at the end. A console
// is one screen of its own size.
TEST_F(Htprint, AllScreensPrintsEveryScreenOfArtAsOnePrintout) {
  std::string art;
  std::string first_rows, last_rows;
  Bytes cells;
  for (int row = 0; row < 30; ++row) {
    const std::string line = "row " + std::to_string(row);
    art += line + "\r\n";
    const std::string full_row = line + std::string(80 - line.size(), ' ');
    (row < 25 ? first_rows : last_rows) += full_row;
    for (const char character : full_row)
      cells.insert(cells.end(), {static_cast<std::uint8_t>(character), 0x07});
  }
  // The same 30 rows in every text format.
  write_all(path("tall.ans"), bytes_of(art));
  write_all(path("tall.bin"), cells);
  Bytes xbin{'X', 'B', 'I', 'N', 0x1A, 80, 0, 30, 0, 16, 0};
  xbin.insert(xbin.end(), cells.begin(), cells.end());
  write_all(path("tall.xb"), xbin);
  Bytes console{30, 80, 0, 0};
  console.insert(console.end(), cells.begin(), cells.end());
  write_all(path("tall.vcsa"), console);
  write_all(path("first.bin"), text_screen({{first_rows, 0x07}}));
  write_all(path("last.bin"), text_screen({{last_rows, 0x07}}));
  SettingsBlock no_header = builtin_block;
  no_header.set(option::no_header);
  write_all(path("no_header.cfg"), settings_file(no_header));

  // The first screen without its closing block, the last without its header and with the
  // closing block: the credit line, then the line end, bell and reset every dump ends with.
  const Bytes first = stream_of({"--save-settings", path("one.cfg")}, "first.bin");
  const Bytes last = stream_of({"--settings", path("no_header.cfg")}, "last.bin");
  const std::string credit = "\r\x1Br0Printed using ";
  const auto closing = std::search(first.begin(), first.end(), credit.begin(), credit.end());
  ASSERT_NE(closing, first.end());
  constexpr std::size_t closing_tail = 5;  // CR LF BEL ESC @
  Bytes both(first.begin(), closing);
  both.insert(both.end(), last.begin(), last.end() - closing_tail);
  both.insert(both.end(), closing, first.end());
  for (const char* file : {"tall.ans", "tall.bin", "tall.xb"}) {
    EXPECT_EQ(stream_of({}, file), first) << file;
    EXPECT_EQ(stream_of({"--all-screens", "--save-settings", path("every.cfg")}, file), both)
        << file;
    // The header is left off only for the later screens: the saved settings still have it.
    EXPECT_EQ(read_all(path("every.cfg")), read_all(path("one.cfg"))) << file;
  }
  // Without the header, no credit line either, as for one screen.
  const Bytes headless =
      stream_of({"--all-screens", "--settings", path("no_header.cfg")}, "tall.bin");
  EXPECT_FALSE(testing::contains(headless, credit));
  EXPECT_TRUE(testing::ends_with_reset(headless));

  for (const auto& options :
       {std::vector<std::string>{}, std::vector<std::string>{"--all-screens"}}) {
    const Bytes whole = stream_of(options, "tall.vcsa");
    EXPECT_TRUE(testing::contains(whole, testing::mode_line(3, 80, 30)));
    EXPECT_TRUE(testing::contains(whole, "row 29"));
    const auto credits = std::search(whole.begin(), whole.end(), credit.begin(), credit.end());
    EXPECT_EQ(std::search(credits + 1, whole.end(), credit.begin(), credit.end()), whole.end());
  }
}

TEST_F(Htprint, NotesGoToStandardError) {
  Bytes console{30, 240, 0, 0};
  for (int cell = 0; cell < 30 * 240; ++cell)
    console.insert(console.end(), {'c', 0x07});
  write_all(path("console.vcsa"), console);
  const testing::ProgramOutcome result = run({"-o", path("out.prn"), path("console.vcsa")});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.err.find("its first 233 are shown"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("the 8-inch carriage prints its first 137"), std::string::npos)
      << result.err;
  EXPECT_TRUE(result.out.empty());
}

TEST_F(Htprint, HelpNamesEveryOption) {
  const testing::ProgramOutcome result = run({"--help"});
  EXPECT_EQ(result.status, 0);
  const std::string help(result.out.begin(), result.out.end());
  for (const char* option : {"-o", "--settings", "--save-settings", "--mode", "--page", "--mono",
                             "--columns", "--format"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace huetrace
