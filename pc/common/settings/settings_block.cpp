// SPDX-License-Identifier: MIT
#include "pc/common/settings/settings_block.h"

namespace huetrace {
namespace {

inline constexpr std::uint8_t checksum_seed = 0xAA;

// The seed plus bytes 1 to end - 1, modulo 256.
std::uint8_t seeded_sum(const SettingsBlock& block, std::uint16_t end) {
  const SettingsBytes bytes = settings_bytes(block);
  std::uint8_t sum = checksum_seed;
  for (std::uint16_t i = 1; i < end; ++i)
    sum = static_cast<std::uint8_t>(sum + bytes[i]);
  return sum;
}

}  // namespace

std::uint8_t settings_checksum(const SettingsBlock& block) {
  return seeded_sum(block, settings_size);
}

bool is_valid_settings_file(const SettingsBlock& block, SettingsReader reader) {
  if (block.magic != settings_magic)
    return false;
  const std::uint16_t end =
      reader == SettingsReader::utility ? settings_size : installer_checked_span;
  return seeded_sum(block, end) == block.checksum;
}

}  // namespace huetrace
