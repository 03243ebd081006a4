// SPDX-License-Identifier: MIT
// The machine configuration file: every key, defaults, and errors that name the line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "host/residency/machine_config.h"
#include "tests/host/residency/residency_test_support.h"

namespace huetrace::host {
namespace {

const std::filesystem::path install_folder = "/home/user/dos";

MachineConfiguration parsed(std::string_view text) {
  auto result = parse_machine_configuration(text, "machine.conf", install_folder);
  if (!result)
    ADD_FAILURE() << result.error();
  return result.value_or(MachineConfiguration{});
}

TEST(MachineConfiguration, DefaultsPrintIntoTheInstallFolder) {
  const MachineConfiguration defaults = parsed("");
  EXPECT_EQ(defaults.lpt[0], "file:/home/user/dos/LPT1.PRN");
  EXPECT_EQ(defaults.lpt[2], "file:/home/user/dos/LPT3.PRN");
  EXPECT_EQ(defaults.screen, ScreenSource(DisplaySource{}));
  EXPECT_EQ(defaults.keyboard.kind, KeyboardSource::Kind::none);
  EXPECT_EQ(defaults.system_root, "/");
  EXPECT_EQ(defaults.dos_version.major, 3);
  EXPECT_TRUE(defaults.dos_recognisable);
  EXPECT_FALSE(defaults.monochrome);

  const MachineConfig pc = virtual_pc_config(defaults);
  EXPECT_EQ(pc.clock, ClockKind::real_time);
  EXPECT_FALSE(pc.idle_tick_limit);
  EXPECT_EQ(pc.dos_folder, install_folder);
}

TEST(MachineConfiguration, EveryKeyIsRead) {
  const MachineConfiguration read = parsed(
      "# the printer room\n"
      "\n"
      "lpt1 = file:out/print.prn\n"
      "  lpt2=device:/dev/usb/lp0  \n"
      "lpt3 = command:lpr -P colour -o raw\r\n"
      "screen = snapshot:screens/menu.bin\n"
      "keyboard = evdev:dev/kbd\n"
      "system_root = root\n"
      "dos_version = 2.11\n"
      "dos_recognisable = no\n"
      "monochrome = yes\n");
  EXPECT_EQ(read.lpt[0], "file:/home/user/dos/out/print.prn");
  EXPECT_EQ(read.lpt[1], "device:/dev/usb/lp0");
  EXPECT_EQ(read.lpt[2], "command:lpr -P colour -o raw");
  EXPECT_EQ(read.screen, ScreenSource(SnapshotSource{"/home/user/dos/screens/menu.bin"}));
  EXPECT_EQ(read.keyboard, (KeyboardSource{KeyboardSource::Kind::evdev, "/home/user/dos/dev/kbd"}));
  EXPECT_EQ(read.system_root, "/home/user/dos/root");
  EXPECT_EQ(read.dos_version.major, 2);
  EXPECT_EQ(read.dos_version.minor, 11);
  EXPECT_FALSE(read.dos_recognisable);
  EXPECT_TRUE(read.monochrome);

  const MachineConfig pc = virtual_pc_config(read);
  EXPECT_TRUE(pc.monochrome);
  EXPECT_FALSE(pc.dos_critical_error_pattern);
  EXPECT_EQ(pc.dos_version.minor, 11);
}

TEST(MachineConfiguration, EveryScreenSourceAndKeyboardIsRead) {
  const struct {
    const char* value;
    ScreenSource source;
  } screens[] = {
      {"display", DisplaySource{}},
      {"console", ConsoleSource{}},
      {"vcsa:/dev/vcsa3", VcsaSource{"/dev/vcsa3"}},
      {"tmux", TmuxSource{}},
      {"tmux:main", TmuxSource{std::nullopt, "main"}},
      {"tmux:work:1.2", TmuxSource{std::nullopt, "work:1.2"}},
      {"tmux:/tmp/tmux-1000/default:work:1.2", TmuxSource{"/tmp/tmux-1000/default", "work:1.2"}},
      {"tmux:/tmp/s:", TmuxSource{"/tmp/s", ""}},
  };
  for (const auto& [value, source] : screens) {
    EXPECT_EQ(parsed("screen = " + std::string(value) + "\n").screen, source) << value;
    EXPECT_EQ(screen_source_name(source), value);
  }
  EXPECT_EQ(parsed("keyboard = evdev\n").keyboard,
            (KeyboardSource{KeyboardSource::Kind::evdev, std::nullopt}));
  EXPECT_EQ(keyboard_source_name(parsed("keyboard = evdev:/dev/input/event3\n").keyboard),
            "evdev:/dev/input/event3");
}

TEST(MachineConfiguration, ErrorsNameTheLineAndWhatIsWrong) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"lpt4 = file:x\n", "machine.conf:1: unknown key 'lpt4'"},
      {"\n# note\nlpt1\n", "machine.conf:3: not a 'key = value' line"},
      {"lpt1 = printer:x\n",
       "machine.conf:1: 'printer:' in 'printer:x' is no kind of printer sink: a printer sink is "
       "file:PATH, device:PATH, command:CMD, pdf:FOLDER, pdf+prn:FOLDER or socket:HOST[:PORT]"},
      {"lpt1 = socket:::1\n",
       "machine.conf:1: the printer sink 'socket:::1': an IPv6 address is written in brackets"},
      {"lpt2 = file:\n", "machine.conf:1: the printer sink 'file:' names nothing"},
      {"screen = snapshot:\n", "machine.conf:1: screen is display, snapshot:PATH, console"},
      {"screen = tmux:/tmp/socket\n", "machine.conf:1: screen is display"},
      {"screen = vcsa:\n", "machine.conf:1: screen is display"},
      {"keyboard = evdev:\n", "machine.conf:1: keyboard is none, evdev or evdev:PATH"},
      {"keyboard = usb\n", "machine.conf:1: keyboard is none, evdev or evdev:PATH"},
      {"dos_version = 3\n", "machine.conf:1: dos_version is MAJOR.MINOR"},
      {"dos_version = 3.3x\n", "machine.conf:1: dos_version is MAJOR.MINOR"},
      {"dos_version = 10.00\n", "machine.conf:1: dos_version is MAJOR.MINOR"},
      {"monochrome = true\n", "machine.conf:1: monochrome is yes or no"},
      {"lpt1 = file:a\nlpt1 = file:b\n", "machine.conf:2: lpt1 is set again (first on line 1)"},
  };
  for (const auto& [text, message] : cases) {
    const auto result = parse_machine_configuration(text, "machine.conf", install_folder);
    ASSERT_TRUE(!result.has_value()) << text;
    EXPECT_EQ(result.error().rfind(message, 0), 0u) << result.error();
  }
}

// Sets an environment variable for the test's length.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name))
      old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(MachineConfiguration, IsFoundThroughTheEnvironment) {
  huetrace::testing::TemporaryFolder folder;
  const ScopedVariable config_home("XDG_CONFIG_HOME", folder.path().string());
  {
    const ScopedVariable unnamed("HUETRACE_MACHINE", "");
    const auto missing = read_machine_configuration(install_folder);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ((*missing).lpt[0], "file:/home/user/dos/LPT1.PRN");

    std::filesystem::create_directories(folder.path() / "huetrace");
    std::ofstream(folder.path() / "huetrace" / "machine.conf") << "dos_version = 2.10\n";
    const auto found = read_machine_configuration(install_folder);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ((*found).dos_version.major, 2);
  }
  const auto named = folder.path() / "other.conf";
  const ScopedVariable machine("HUETRACE_MACHINE", named.string());
  const auto not_there = read_machine_configuration(install_folder);
  ASSERT_TRUE(!not_there.has_value());
  EXPECT_NE(not_there.error().find("HUETRACE_MACHINE"), std::string::npos);
  std::ofstream(named) << "bogus = 1\n";
  const auto bad = read_machine_configuration(install_folder);
  ASSERT_TRUE(!bad.has_value());
  EXPECT_EQ(bad.error().rfind(named.string() + ":1: unknown key", 0), 0u);
}

// Named by HUETRACE_MACHINE or found in the config folder: what is no small plain file is refused
// at once, naming it (an endless device, a FIFO nobody writes, a folder, a file far too large).
TEST(MachineConfiguration, WhatIsNoSmallFileIsRefusedAtOnce) {
  huetrace::testing::TemporaryFolder folder;
  const auto fifo = folder.path() / "fifo.conf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto large = folder.path() / "large.conf";
  std::ofstream(large) << std::string(100'000, '#');
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "/dev/zero is a device"},
      {fifo.string(), fifo.string() + " is a FIFO"},
      {folder.path().string(), folder.path().string() + " is a folder"},
      {large.string(), large.string() + " is larger than 8 KiB"},
  };
  for (const auto& [named, said] : cases) {
    const ScopedVariable machine("HUETRACE_MACHINE", named);
    const auto refused = read_machine_configuration(install_folder);
    ASSERT_TRUE(!refused.has_value()) << named;
    EXPECT_NE(refused.error().find(said), std::string::npos) << refused.error();
  }
  const ScopedVariable config_home("XDG_CONFIG_HOME", folder.path().string());
  const ScopedVariable unnamed("HUETRACE_MACHINE", "");
  std::filesystem::create_directories(folder.path() / "huetrace" / "machine.conf");
  const auto found = read_machine_configuration(install_folder);
  ASSERT_TRUE(!found.has_value());
  EXPECT_NE(found.error().find("is a folder"), std::string::npos);
}

}  // namespace
}  // namespace huetrace::host
