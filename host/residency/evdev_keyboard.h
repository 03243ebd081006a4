// SPDX-License-Identifier: MIT
// The real keyboard as the resident machine's: the Linux input devices of keyboards (evdev), whose
// Ctrl, Shift and Alt presses and releases become the PC scan codes a PC keyboard sends for them,
// fed to the machine's keyboard controller. These are the keys HT can be asked with; other keys
// stay with whatever the user types into.
#pragma once

#include <linux/input.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/posix/unique_fd.h"

namespace huetrace::host {

// The PC scan codes of one key event: a make code on a press (and on the repeats of a held key,
// as a PC keyboard sends them), the make code plus 0x80 on a release, with the E0 prefix for the
// right-hand Ctrl and Alt. The press of any other key is `other_key_stand_in`, so that Ctrl+C
// pressed twice is no activation key pressed twice, as on a PC, while the key itself stays with
// the program the user types into. Nothing for another event, or another key's release.
// Space released: a code the BIOS passes over, and that is no part of any activation sequence.
inline constexpr std::uint8_t other_key_stand_in = 0xB9;

struct PcScanCodes {
  std::array<std::uint8_t, 2> bytes{};
  std::size_t count = 0;
  std::span<const std::uint8_t> codes() const { return {bytes.data(), count}; }
};
PcScanCodes pc_scan_codes(const input_event& event);

// Every keyboard the system names under `root`/dev/input/by-path (the names ending in -kbd), in
// name order.
std::vector<std::filesystem::path> keyboard_devices(const std::filesystem::path& root);

class EvdevKeyboard {
 public:
  using Feed = std::function<void(std::span<const std::uint8_t> scan_codes)>;
  using Note = std::function<void(const std::string& line)>;

  // Opens each device without blocking; one that cannot be opened is noted (with the reason) and
  // left out. `what` names the source as the machine configuration does.
  EvdevKeyboard(std::string what, const std::vector<std::filesystem::path>& devices,
                const Note& note);

  // Opens those of `devices` that are not open (plugged in since, or again after they ended);
  // gives their descriptors. A device that still cannot be opened is noted again only when the
  // reason changed.
  std::vector<int> open_new(const std::vector<std::filesystem::path>& devices, const Note& note);

  // The open devices' descriptors, to wait on.
  std::vector<int> descriptors() const;
  // Reads what `fd` holds now and feeds the scan codes of its whole events; a device that has
  // ended (a recorded stream read to its end) or failed is closed and noted. Whether `fd` is
  // still open.
  bool read_ready(int fd, const Feed& feed, const Note& note);

  // The source and how each device is, for the status.
  std::string describe() const;

 private:
  struct Device {
    std::filesystem::path path;
    UniqueFd fd;
    std::string problem;  // empty while it is read
    std::array<std::uint8_t, sizeof(input_event)> partial{};
    std::size_t partial_size = 0;
  };

  // Opens `device`; notes why not when that is news.
  void open_device(Device& device, const Note& note);

  std::string what_;
  std::vector<Device> devices_;
};

// Tells when a keyboard may have been plugged in: a name added to `root`/dev/input/by-path.
class KeyboardArrivals {
 public:
  explicit KeyboardArrivals(const std::filesystem::path& root);
  // To wait on; -1 where there is no such folder to watch.
  int fd() const { return fd_.get(); }
  // Takes what the folder's watch has told, so that it is quiet until the next arrival.
  void drain() const;

 private:
  UniqueFd fd_;
};

}  // namespace huetrace::host
