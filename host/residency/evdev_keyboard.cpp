// SPDX-License-Identifier: MIT
#include "host/residency/evdev_keyboard.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace huetrace::host {

namespace {

constexpr std::uint8_t extended_prefix = 0xE0;
constexpr std::uint8_t release_bit = 0x80;

struct KeyScanCode {
  std::uint16_t key;  // the kernel's key code
  std::uint8_t make;
  bool extended;
};
constexpr std::array<KeyScanCode, 6> shift_type_keys = {{
    {KEY_LEFTCTRL, 0x1D, false},
    {KEY_RIGHTCTRL, 0x1D, true},
    {KEY_LEFTSHIFT, 0x2A, false},
    {KEY_RIGHTSHIFT, 0x36, false},
    {KEY_LEFTALT, 0x38, false},
    {KEY_RIGHTALT, 0x38, true},
}};

// The kernel's key event values.
constexpr std::int32_t key_released = 0, key_pressed = 1, key_repeated = 2;

// Whole events at a time; a device gives only whole ones, a FIFO may cut one.
constexpr std::size_t events_per_read = 64;

}  // namespace

PcScanCodes pc_scan_codes(const input_event& event) {
  PcScanCodes codes;
  if (event.type != EV_KEY ||
      (event.value != key_released && event.value != key_pressed && event.value != key_repeated)) {
    return codes;
  }
  const auto key = std::find_if(shift_type_keys.begin(), shift_type_keys.end(),
                                [&](const KeyScanCode& entry) { return entry.key == event.code; });
  if (key == shift_type_keys.end()) {
    if (event.value != key_released)
      codes.bytes[codes.count++] = other_key_stand_in;
    return codes;
  }
  if (key->extended)
    codes.bytes[codes.count++] = extended_prefix;
  codes.bytes[codes.count++] =
      event.value == key_released ? static_cast<std::uint8_t>(key->make | release_bit) : key->make;
  return codes;
}

std::vector<std::filesystem::path> keyboard_devices(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root / "dev/input/by-path", error)) {
    if (entry.path().filename().string().ends_with("-kbd"))
      found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

EvdevKeyboard::EvdevKeyboard(std::string what, const std::vector<std::filesystem::path>& devices,
                             const Note& note)
    : what_(std::move(what)) {
  if (devices.empty())
    note("keyboard " + what_ + ": no keyboard device found");
  open_new(devices, note);
}

void EvdevKeyboard::open_device(Device& device, const Note& note) {
  device.fd = UniqueFd(::open(device.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  device.partial_size = 0;
  if (device.fd) {
    device.problem.clear();
    return;
  }
  const std::string problem = std::string("cannot open: ") + std::strerror(errno);
  if (problem != device.problem)
    note("keyboard " + device.path.string() + ": " + problem);
  device.problem = problem;
}

std::vector<int> EvdevKeyboard::open_new(const std::vector<std::filesystem::path>& devices,
                                         const Note& note) {
  std::vector<int> opened;
  for (const auto& path : devices) {
    auto device = std::find_if(devices_.begin(), devices_.end(),
                               [&](const Device& known) { return known.path == path; });
    if (device == devices_.end()) {
      device = devices_.emplace(devices_.end());
      device->path = path;
    } else if (device->fd) {
      continue;
    }
    open_device(*device, note);
    if (device->fd)
      opened.push_back(device->fd.get());
  }
  return opened;
}

std::vector<int> EvdevKeyboard::descriptors() const {
  std::vector<int> fds;
  for (const Device& device : devices_) {
    if (device.fd)
      fds.push_back(device.fd.get());
  }
  return fds;
}

bool EvdevKeyboard::read_ready(int fd, const Feed& feed, const Note& note) {
  const auto device = std::find_if(devices_.begin(), devices_.end(),
                                   [&](const Device& d) { return d.fd && d.fd.get() == fd; });
  if (device == devices_.end())
    return false;
  std::array<std::uint8_t, events_per_read * sizeof(input_event)> buffer{};
  std::copy_n(device->partial.begin(), device->partial_size, buffer.begin());
  const ssize_t got =
      ::read(fd, buffer.data() + device->partial_size, buffer.size() - device->partial_size);
  if (got < 0 && (errno == EAGAIN || errno == EINTR))
    return true;
  if (got <= 0) {
    device->problem = got == 0 ? "ended" : std::string("cannot read: ") + std::strerror(errno);
    note("keyboard " + device->path.string() + ": " + device->problem);
    device->fd.reset();
    return false;
  }
  const std::size_t held = device->partial_size + static_cast<std::size_t>(got);
  const std::size_t whole = held - held % sizeof(input_event);
  for (std::size_t at = 0; at < whole; at += sizeof(input_event)) {
    input_event event{};
    std::memcpy(&event, buffer.data() + at, sizeof event);
    const PcScanCodes codes = pc_scan_codes(event);
    if (codes.count > 0)
      feed(codes.codes());
  }
  device->partial_size = held - whole;
  std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(whole), device->partial_size,
              device->partial.begin());
  return true;
}

KeyboardArrivals::KeyboardArrivals(const std::filesystem::path& root) {
  fd_ = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  const auto folder = root / "dev/input/by-path";
  if (fd_ && ::inotify_add_watch(fd_.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
    fd_.reset();
}

void KeyboardArrivals::drain() const {
  std::array<char, 4096> events;
  while (::read(fd_.get(), events.data(), events.size()) > 0) {
  }
}

std::string EvdevKeyboard::describe() const {
  std::string text = what_;
  if (devices_.empty())
    return text + " (no keyboard device found)";
  for (const Device& device : devices_) {
    text += (&device == &devices_.front() ? ": " : ", ") + device.path.string();
    if (!device.problem.empty())
      text += " (" + device.problem + ")";
  }
  return text;
}

}  // namespace huetrace::host
