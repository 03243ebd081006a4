// SPDX-License-Identifier: MIT
#include "pc/htcfg/console.h"

#include <array>

#include "platform/services.h"

namespace huetrace {
namespace {

struct ExtendedKey {
  std::uint8_t scan_code;
  KeyCode code;
};

// The keyboard gives an extended key as character 0 and then its scan code.
constexpr std::array<ExtendedKey, 23> extended_keys = {{
    {0x48, key::up},     {0x50, key::down},  {0x4B, key::left},    {0x4D, key::right},
    {0x47, key::home},   {0x4F, key::end},   {0x49, key::page_up}, {0x51, key::page_down},
    {0x3B, key::f1},     {0x3C, key::f2},    {0x3D, key::f3},      {0x3E, key::f4},
    {0x3F, key::f5},     {0x40, key::f6},    {0x41, key::f7},      {0x42, key::f8},
    {0x43, key::f9},     {0x44, key::f10},   {0x52, key::insert},  {0x53, key::del},
    {0x01, key::escape}, {0x4A, key::minus}, {0x4E, key::plus},
}};

constexpr std::uint8_t extended_prefix = 0;
constexpr std::uint16_t ticks_per_second = 18;
// A tick count only moves while machine time passes, so a wait spends a little between looks.
constexpr std::uint16_t passes_between_looks = 1000;

}  // namespace

KeyCode read_key(Pc& pc) {
  for (;;) {
    const std::uint8_t character = read_character_no_echo(pc);
    if (character != extended_prefix)
      return character;
    const std::uint8_t scan_code = read_character_no_echo(pc);
    for (const ExtendedKey& known : extended_keys) {
      if (known.scan_code == scan_code)
        return known.code;
    }
  }
}

void wait_ticks(Pc& pc, std::uint32_t ticks) {
  const std::uint32_t start = tick_count(pc);
  while (tick_count(pc) - start < ticks)
    delay_loop(pc, passes_between_looks);
}

void wait_seconds(Pc& pc, std::uint16_t seconds) {
  wait_ticks(pc, static_cast<std::uint32_t>(seconds) * ticks_per_second);
}

void write_standard_output(Pc& pc, HtcfgState& htcfg, const char* text) {
  std::uint16_t length = 0;
  while (text[length] != '\0' && length < htcfg.output_line.size()) {
    htcfg.output_line[length] = text[length];
    ++length;
  }
  write_file(pc, standard_output, far_address(pc, htcfg.output_line.data()), length);
}

}  // namespace huetrace
