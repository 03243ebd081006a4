// SPDX-License-Identifier: MIT
#include "host/residency/settings_check.h"

#include <algorithm>
#include <array>

#include "platform/pc_layout.h"

namespace huetrace::host {
namespace {

constexpr std::array<std::uint8_t, 5> htcfg_magnifications = {1, 2, 3, 4, 6};
constexpr std::uint8_t highest_inverse = 7;
constexpr std::uint8_t highest_hot_key = 3;
constexpr std::uint8_t meaningless_options = 0x02 | 0x08 | 0x10;

template <std::size_t count>
bool inks_in_range(const std::array<InkCode, count>& inks) {
  return std::all_of(inks.begin(), inks.end(), [](InkCode ink) { return ink <= ink::white; });
}

}  // namespace

std::vector<std::string> values_htcfg_cannot_make(const SettingsBlock& block) {
  std::vector<std::string> found;
  const auto number = [](std::uint8_t value) { return std::to_string(value); };
  if (std::find(htcfg_magnifications.begin(), htcfg_magnifications.end(), block.magnify) ==
      htcfg_magnifications.end()) {
    found.push_back("magnification " + number(block.magnify) + " (HTCFG sets 1, 2, 3, 4 or 6)");
  }
  if (block.lpt_port >= printer_port_count) {
    found.push_back("printer port " + number(block.lpt_port) + ", LPT" +
                    std::to_string(block.lpt_port + 1) +
                    ", which does not exist (HTCFG sets 0 to 2, LPT1 to LPT3)");
  }
  if (block.cga_inverse > highest_inverse || block.ega_inverse > highest_inverse) {
    found.push_back("CGA inverse " + number(block.cga_inverse) + " and EGA inverse " +
                    number(block.ega_inverse) + " (HTCFG sets 0 to 7)");
  }
  if (block.hot_key > highest_hot_key)
    found.push_back("activation key " + number(block.hot_key) + " (HTCFG sets 0 to 3)");
  if (!inks_in_range(block.text_inks) || !inks_in_range(block.cga_inks) ||
      !inks_in_range(block.ega_inks)) {
    found.push_back("a colour map entry above 8, White (HTCFG sets 0 to 8)");
  }
  if ((block.options & meaningless_options) != 0)
    found.push_back("option bits 02h, 08h or 10h, which mean nothing (HTCFG leaves them clear)");
  return found;
}

}  // namespace huetrace::host
