// SPDX-License-Identifier: MIT
// The two flag bytes that every resident handler reads and changes.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace huetrace {

enum class CoreFlag : std::uint8_t {
  in_timer = 0x01,           // timer_hook logic is running
  in_keyboard = 0x02,        // keyboard_hook logic is running
  in_disk = 0x04,            // a disk BIOS call is in progress
  in_idle = 0x08,            // idle_hook logic is running; InDOS = 1 is then acceptable
  in_key_wait_idle = 0x10,   // keyboard-wait idling is inside its own int 28h
  popup_active = 0x20,       // a dump is running
  dos3 = 0x40,               // DOS 3 or later behaviour
  popup_outside_dos = 0x80,  // within a dump: DOS had not been entered when it began
};

enum class RequestFlag : std::uint8_t {
  window_open = 0x02,     // a partial hot-key sequence is in progress
  dump_requested = 0x04,  // a dump is pending
};

// A flag byte shared between interrupt handlers. Each change is one indivisible read-modify-write
// of the byte (a single OR or AND on the PC), so an interrupt that arrives in the middle
// cannot undo another handler's change.
template <class Flag>
struct FlagByte {
  std::uint8_t byte = 0;

  template <class... Flags>
  constexpr bool any(Flags... flags) const {
    return (byte & (static_cast<std::uint8_t>(flags) | ...)) != 0;
  }
  constexpr bool has(Flag flag) const { return any(flag); }
  void set(Flag flag) { set_bits_indivisibly(byte, bit(flag)); }
  void clear(Flag flag) { clear_bits_indivisibly(byte, bit(flag)); }

 private:
  static constexpr std::uint8_t bit(Flag flag) { return static_cast<std::uint8_t>(flag); }
};

using CoreFlags = FlagByte<CoreFlag>;
using RequestFlags = FlagByte<RequestFlag>;

// A dump is running that began while DOS was inside a call (started from the idle hook).
constexpr bool dump_began_inside_dos(CoreFlags flags) {
  return flags.has(CoreFlag::popup_active) && !flags.has(CoreFlag::popup_outside_dos);
}

}  // namespace huetrace
