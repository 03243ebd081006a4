// SPDX-License-Identifier: MIT
// A small resident program of the tests' own, with the service interrupt's register contract
// (identify, put_settings, get_settings on int 16h) and a keyboard hook that keeps every byte
// from port 0x60. On each timer tick it prints what the keyboard brought, and any bytes a test
// asked for, on LPT1: so a test sees from outside what reached the machine. It can also be asked
// to keep busy for a while at the next tick, printing nothing, as a dump between two bands.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace huetrace::testing {

inline constexpr std::uint16_t test_resident_reply = 0x4B58;

struct TestResident {
  Vector previous_service, previous_keyboard, previous_timer;
  std::array<std::uint8_t, 42> settings{};
  std::array<std::uint8_t, 256> keys{};
  std::uint16_t key_count = 0, keys_printed = 0;
  std::uint16_t bytes_to_print = 0;  // printed on LPT1 at the next tick, in one go
  std::uint16_t bytes_printed = 0;
  std::uint16_t printed_when_called = 0;  // bytes_printed at the last service call
  std::uint16_t busy_ms = 0;              // spent at the next tick in a delay loop
  std::uint16_t busy_when_called = 0;     // busy_ms at the last service call
  std::uint16_t service_calls = 0;
  bool printing = false;
};

// Loads the program, hooks int 08h, 09h and 16h, and ends it resident (exit code 0). Returns its
// record, which stays where it is in the machine's memory.
TestResident& install_test_resident(Pc& pc);

}  // namespace huetrace::testing
