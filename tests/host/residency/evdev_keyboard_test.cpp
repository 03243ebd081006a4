// SPDX-License-Identifier: MIT
// The real keyboard through evdev: the scan codes of the shift-type keys, and recorded event
// streams read through a FIFO as a device gives them, whole events only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "host/residency/evdev_keyboard.h"
#include "tests/host/residency/residency_test_support.h"

namespace huetrace::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

input_event key_event(std::uint16_t code, std::int32_t value, std::uint16_t type = EV_KEY) {
  input_event event{};
  event.type = type;
  event.code = code;
  event.value = value;
  return event;
}

Bytes codes_of(const input_event& event) {
  const PcScanCodes codes = pc_scan_codes(event);
  return Bytes(codes.codes().begin(), codes.codes().end());
}

TEST(EvdevKeyboard, ShiftTypeKeysGiveThePcKeyboardsScanCodes) {
  const struct {
    std::uint16_t key;
    Bytes press, release;
  } keys[] = {
      {KEY_LEFTCTRL, {0x1D}, {0x9D}},  {KEY_RIGHTCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {KEY_LEFTSHIFT, {0x2A}, {0xAA}}, {KEY_RIGHTSHIFT, {0x36}, {0xB6}},
      {KEY_LEFTALT, {0x38}, {0xB8}},   {KEY_RIGHTALT, {0xE0, 0x38}, {0xE0, 0xB8}},
  };
  for (const auto& [key, press, release] : keys) {
    EXPECT_EQ(codes_of(key_event(key, 1)), press) << key;
    EXPECT_EQ(codes_of(key_event(key, 2)), press) << key;  // held: repeated as a PC repeats
    EXPECT_EQ(codes_of(key_event(key, 0)), release) << key;
  }
  // What the user types stays theirs; that a key came between still counts.
  EXPECT_EQ(codes_of(key_event(KEY_C, 1)), Bytes{other_key_stand_in});
  EXPECT_EQ(codes_of(key_event(KEY_C, 2)), Bytes{other_key_stand_in});
  EXPECT_EQ(codes_of(key_event(KEY_C, 0)), Bytes{});
  EXPECT_EQ(codes_of(key_event(KEY_LEFTCTRL, 1, EV_MSC)), Bytes{});
  EXPECT_EQ(codes_of(key_event(KEY_LEFTCTRL, 3)), Bytes{});
}

TEST(EvdevKeyboard, ARecordedStreamFeedsItsWholeEventsAndEnds) {
  testing::TemporaryFolder folder;
  const auto fifo = folder.path() / "event0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::string> notes;
  const auto note = [&](const std::string& line) { notes.push_back(line); };
  EvdevKeyboard keyboard("evdev:" + fifo.string(), {fifo, folder.path() / "missing"}, note);
  ASSERT_EQ(keyboard.descriptors().size(), 1u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("missing: cannot open: No such file"), std::string::npos) << notes[0];

  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  std::vector<input_event> events;
  for (int twice = 0; twice < 2; ++twice) {
    events.push_back(key_event(KEY_LEFTCTRL, 1));
    events.push_back(key_event(SYN_REPORT, 0, EV_SYN));
    events.push_back(key_event(KEY_LEFTCTRL, 0));
  }
  const auto* bytes = reinterpret_cast<const char*>(events.data());
  const std::size_t size = events.size() * sizeof(input_event), cut = sizeof(input_event) + 5;
  Bytes fed;
  const auto feed = [&](std::span<const std::uint8_t> codes) {
    fed.insert(fed.end(), codes.begin(), codes.end());
  };
  const int fd = keyboard.descriptors()[0];
  // An event cut in two by the stream waits for its rest.
  ASSERT_EQ(::write(writer, bytes, cut), static_cast<ssize_t>(cut));
  EXPECT_TRUE(keyboard.read_ready(fd, feed, note));
  EXPECT_EQ(fed, (Bytes{0x1D}));
  ASSERT_EQ(::write(writer, bytes + cut, size - cut), static_cast<ssize_t>(size - cut));
  ::close(writer);
  EXPECT_TRUE(keyboard.read_ready(fd, feed, note));
  EXPECT_EQ(fed, (Bytes{0x1D, 0x9D, 0x1D, 0x9D}));
  EXPECT_FALSE(keyboard.read_ready(fd, feed, note));
  EXPECT_TRUE(keyboard.descriptors().empty());
  EXPECT_NE(keyboard.describe().find("event0 (ended)"), std::string::npos) << keyboard.describe();
  EXPECT_NE(keyboard.describe().find("missing (cannot open"), std::string::npos);
}

// A keyboard plugged in while the copy runs is announced by the by-path folder and opened; one
// that ended is opened again when it comes back.
TEST(EvdevKeyboard, KeyboardsPluggedInLaterAreOpened) {
  testing::TemporaryFolder root;
  const auto by_path = root.path() / "dev/input/by-path";
  std::filesystem::create_directories(by_path);
  std::vector<std::string> notes;
  const auto note = [&](const std::string& line) { notes.push_back(line); };
  EvdevKeyboard keyboard("evdev", keyboard_devices(root.path()), note);
  const KeyboardArrivals arrivals(root.path());
  ASSERT_GE(arrivals.fd(), 0);
  pollfd ready{arrivals.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 0), 0);

  const auto plugged = by_path / "pci-0000:00:14.0-usb-0:1:1.0-event-kbd";
  std::ofstream(plugged) << "";
  EXPECT_EQ(::poll(&ready, 1, 1000), 1);
  arrivals.drain();
  EXPECT_EQ(::poll(&ready, 1, 0), 0);
  const auto opened = keyboard.open_new(keyboard_devices(root.path()), note);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(keyboard.open_new(keyboard_devices(root.path()), note).empty());  // open already

  // The file is read to its end: the device is gone, then back.
  EXPECT_FALSE(keyboard.read_ready(
      opened[0], [](auto) {}, note));
  EXPECT_EQ(keyboard.open_new(keyboard_devices(root.path()), note).size(), 1u);
  EXPECT_NE(keyboard.describe().find(plugged.string()), std::string::npos);
  EXPECT_FALSE(KeyboardArrivals(root.path() / "nothing").fd() >= 0);
}

TEST(EvdevKeyboard, EveryKeyboardUnderTheRootsByPathFolderIsFound) {
  testing::TemporaryFolder root;
  const auto by_path = root.path() / "dev/input/by-path";
  std::filesystem::create_directories(by_path);
  for (const char* name :
       {"platform-i8042-serio-0-event-kbd", "pci-0000:00:14.0-usb-0:2:1.0-event-mouse",
        "pci-0000:00:14.0-usb-0:1:1.0-event-kbd"}) {
    std::ofstream(by_path / name) << "";
  }
  EXPECT_EQ(keyboard_devices(root.path()),
            (std::vector{by_path / "pci-0000:00:14.0-usb-0:1:1.0-event-kbd",
                         by_path / "platform-i8042-serio-0-event-kbd"}));
  EXPECT_TRUE(keyboard_devices(root.path() / "nothing").empty());
}

}  // namespace
}  // namespace huetrace::host
