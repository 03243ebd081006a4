// SPDX-License-Identifier: MIT
// The screen sources as the resident machine reads them at a dump: the foreground console through
// its vcsa device (in a folder standing for /), a tmux pane through tmux and the ANSI reader, and
// what a source that cannot be read says.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "host/residency/program_output.h"
#include "host/residency/residency_screen.h"
#include "host/residency/screen_reader.h"
#include "platform/services.h"
#include "tests/host/residency/residency_test_support.h"

namespace huetrace::host {
namespace {

using testing::TemporaryFolder;

// A console dump as /dev/vcsaN reads: lines, columns, cursor, then cells of one attribute, the
// first row spelling `text`.
void write_console(const std::filesystem::path& path, unsigned columns, unsigned lines,
                   std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::vector<char> bytes{static_cast<char>(lines), static_cast<char>(columns), 0, 0};
  for (unsigned cell = 0; cell < columns * lines; ++cell) {
    bytes.push_back(cell < text.size() ? text[cell] : ' ');
    bytes.push_back(0x1F);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}
void set_active_console(const std::filesystem::path& root, std::string_view name) {
  std::filesystem::create_directories(root / "sys/class/tty/tty0");
  std::ofstream(root / "sys/class/tty/tty0/active") << name << '\n';
}

std::string first_row(const ScreenSnapshot& snapshot, std::size_t length) {
  const auto& memory = std::get<TextScreen>(snapshot.screen).memory;
  std::string row;
  for (std::size_t cell = 0; cell < length; ++cell)
    row.push_back(static_cast<char>(memory[2 * cell]));
  return row;
}

TEST(ScreenReader, TheConsoleIsTheOneInTheForegroundAtEachReading) {
  TemporaryFolder root;
  write_console(root.path() / "dev/vcsa2", 80, 25, "console two");
  write_console(root.path() / "dev/vcsa3", 80, 25, "console three");
  const ScreenReader reader(ConsoleSource{}, root.path());
  for (const auto& [active, text] : {std::pair{"tty2", "console two"}, {"tty3", "console three"}}) {
    set_active_console(root.path(), active);
    const ScreenReading reading = reader.read();
    ASSERT_TRUE(reading.has_value()) << active;
    const auto& snapshot = *reading;
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(first_row(*snapshot, std::string_view(text).size()), text);
    EXPECT_TRUE(snapshot->notes.empty());
  }
}

TEST(ScreenReader, ASourceThatCannotBeReadSaysWhy) {
  TemporaryFolder root;
  const struct {
    const char* what;
    ScreenSource source;
    const char* active;  // the foreground console's name, or nothing
    const char* reason;
  } cases[] = {
      {"no console", ConsoleSource{}, nullptr, "cannot be read"},
      {"a name that is no console", ConsoleSource{}, "ttyS0", "names no console: 'ttyS0'"},
      {"console 64", ConsoleSource{}, "tty64", "names no console"},
      {"a console without its vcsa", ConsoleSource{}, "tty5", "vcsa5"},
      {"a missing vcsa device", VcsaSource{root.path() / "vcsa9"}, nullptr, "vcsa9"},
      {"a tmux server that is not there", TmuxSource{root.path() / "no-server", "main"}, nullptr,
       "tmux pane main: tmux"},
  };
  for (const auto& [what, source, active, reason] : cases) {
    std::filesystem::remove_all(root.path() / "sys");
    if (active != nullptr)
      set_active_console(root.path(), active);
    const ScreenReading reading = ScreenReader(source, root.path()).read();
    ASSERT_TRUE(!reading.has_value()) << what;
    EXPECT_NE(reading.error().find(reason), std::string::npos) << what << ": " << reading.error();
  }
}

// A console is shown whole, in its own size as the BIOS data area records it; one wider than
// any carriage prints is cropped, and says so once.
TEST(ScreenReader, ALargerConsoleShowsWholeOrCroppedAndSaysSoOnce) {
  TemporaryFolder root;
  const struct {
    std::uint8_t columns, lines;
    std::uint16_t shown_columns;
    std::vector<std::string> notes;
  } cases[] = {
      {132, 43, 132, {}},
      {240, 30, 233, {"240 columns wide; its first 233 are shown"}},
  };
  for (const auto& [columns, lines, shown_columns, expected_notes] : cases) {
    write_console(root.path() / "dev/vcsa1", columns, lines, "wide");
    set_active_console(root.path(), "tty1");
    Pc pc;
    SnapshotScreen screen(ScreenReader(ConsoleSource{}, root.path()));
    std::vector<std::string> notes;
    screen.on_note([&](const std::string& line) { notes.push_back(line); });
    screen.attach(pc);
    screen.show(pc);
    screen.show(pc);
    ASSERT_EQ(notes.size(), expected_notes.size()) << int{columns};
    for (std::size_t note = 0; note < notes.size(); ++note)
      EXPECT_NE(notes[note].find(expected_notes[note]), std::string::npos) << notes[note];
    EXPECT_EQ(read_byte(pc, {0, display::colour_text_segment}), 'w');
    EXPECT_EQ(read_word(pc, bios_data::video_columns), shown_columns);
    EXPECT_EQ(read_byte(pc, bios_data::video_rows_less_one), lines - 1);
  }
}

// Art taller than the screen prints its first 25 rows; the note says so without htprint's advice,
// as the resident copy has no --all-screens.
TEST(ScreenReader, ANoteLeavesOutTheOptionsOfHtprint) {
  TemporaryFolder folder;
  const auto art = folder.path() / "tall.ans";
  {
    std::ofstream file(art, std::ios::binary);
    for (int row = 1; row <= 30; ++row)
      file << "row " << row << '\n';
  }
  const ScreenReading reading = ScreenReader(SnapshotSource{art}, "/").read();
  ASSERT_TRUE(reading.has_value()) << reading.error();
  const auto& snapshot = *reading;
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->notes,
            (std::vector<std::string>{"the art is 30 rows tall; its first 25 are shown"}));
}

TEST(ScreenReader, TheTmuxSocketIsTheOneOfTheTmuxVariable) {
  EXPECT_EQ(tmux_socket_of("/tmp/tmux-1000/default,1234,0"), "/tmp/tmux-1000/default");
  EXPECT_FALSE(tmux_socket_of(nullptr));
  EXPECT_FALSE(tmux_socket_of(""));
}

// A private tmux server with one pane of 100x30: its text, in its colours and in code page 437,
// read as a screen of the pane's size.
TEST(ScreenReader, ATmuxPaneIsReadWithItsColours) {
  if (::system("command -v tmux >/dev/null") != 0)
    GTEST_SKIP() << "tmux is not installed";
  TemporaryFolder folder;
  const auto socket = folder.path() / "tmux.sock";
  const auto script = folder.path() / "pane.sh";
  std::ofstream(script) << "printf '\\033[31mred\\033[0m plain \\303\\251'\n"
                           "printf '%.0sx' $(seq 100)\n"
                           "printf '\\n\342\230\272\342\224\203\346\227\245x'\n"
                           "sleep 30\n";
  const std::string start = "tmux -S '" + socket.string() +
                            "' -f /dev/null new-session -d -x 100 -y 30 -s pane 'sh " +
                            script.string() + "'";
  ASSERT_EQ(::system(start.c_str()), 0);
  struct Server {
    std::string socket;
    ~Server() {
      [[maybe_unused]] int ended = ::system(("tmux -S '" + socket + "' kill-server").c_str());
    }
  } server{socket.string()};
  const ScreenReader reader(TmuxSource{socket, "pane"}, "/");
  ScreenReading reading = Unexpected("not read");
  for (int attempt = 0; attempt < 50; ++attempt) {
    reading = reader.read();
    if (reading && *reading && first_row(**reading, 81).ends_with("xx"))
      break;
    ::usleep(20000);
  }
  ASSERT_TRUE(reading.has_value()) << reading.error();
  const ScreenSnapshot& snapshot = **reading;
  const auto& memory = std::get<TextScreen>(snapshot.screen).memory;
  EXPECT_EQ(first_row(snapshot, 11), "red plain \x82");
  EXPECT_EQ(memory[1] & 0x0F, 0x04);  // red
  EXPECT_EQ(memory[2 * 4 + 1] & 0x0F, 0x07);
  // The 100 x's fill the pane's first row (of which 80 columns are shown) and 11 of its second.
  EXPECT_EQ(std::get<TextScreen>(snapshot.screen).columns, 100);
  EXPECT_EQ(std::get<TextScreen>(snapshot.screen).rows, 30);
  EXPECT_EQ(memory.size(), 2u * 100 * 30);
  EXPECT_EQ(memory[2 * 99], 'x');
  EXPECT_EQ(memory[2 * (100 + 10)], 'x');
  EXPECT_EQ(memory[2 * (100 + 11)], ' ');
  // ☺┃日x: the face's own code, the nearest light line, a wide character in two cells.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&memory[2 * 200]), 10),
            std::string("\x01\x07\xB3\x07?\x07 \x07x\x07", 10));
  EXPECT_TRUE(snapshot.notes.empty());
}

TEST(ProgramOutput, GivesTheOutputOrWhyThereIsNone) {
  const auto printed = program_output({"printf", "a;b $HOME"}, std::chrono::seconds(5), 100);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ((*printed).text, "a;b $HOME");  // no shell saw it
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"huetrace-no-such-program"}, "huetrace-no-such-program: cannot be started"},
      {{"sh", "-c", "echo why >&2; exit 3"}, "sh: exit status 3: why"},
      {{"sleep", "5"}, "sleep: gave no answer within 200 ms"},
      {{"seq", "1000"}, "seq: wrote more than 100 bytes"},
  };
  for (const auto& [arguments, reason] : cases) {
    const auto output = program_output(arguments, std::chrono::milliseconds(200), 100);
    ASSERT_TRUE(!output.has_value()) << reason;
    EXPECT_TRUE(output.error().starts_with(reason)) << output.error();
  }
}

// Whether the process runs, not counting one that has ended and waits to be reaped.
bool is_running(pid_t process) {
  std::ifstream stat_file("/proc/" + std::to_string(process) + "/stat");
  std::string stat;
  if (!std::getline(stat_file, stat) || stat.rfind(')') == std::string::npos)
    return false;
  return stat.substr(stat.rfind(')') + 2, 1) != "Z";
}

// Given up on, a program ends with what it started, which holds its output open.
TEST(ProgramOutput, GivingUpEndsWhatTheProgramStartedToo) {
  TemporaryFolder folder;
  const std::string started = (folder.path() / "started").string();
  const auto output = program_output({"sh", "-c", "sleep 100 & echo $! > '" + started + "'; wait"},
                                     std::chrono::milliseconds(200), 100);
  ASSERT_TRUE(!output.has_value());
  EXPECT_EQ(output.error(), "sh: gave no answer within 200 ms");
  pid_t sleeper = 0;
  std::ifstream(started) >> sleeper;
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(testing::wait_until([&] { return !is_running(sleeper); }, std::chrono::seconds(2)))
      << "the program's sleep runs on";
  if (is_running(sleeper))
    ::kill(sleeper, SIGKILL);
}

}  // namespace
}  // namespace huetrace::host
