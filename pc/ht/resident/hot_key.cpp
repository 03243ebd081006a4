// SPDX-License-Identifier: MIT
#include "pc/ht/resident/hot_key.h"

#include <algorithm>

#include "pc/ht/resident/resident_image.h"

namespace huetrace {

void apply_hot_key(ResidentImage& image) {
  const std::uint8_t index = image.settings.hot_key;
  const HotKeyEntry& entry =
      image.hot_key_table[index < image.hot_key_table.size() ? index : ctrl_hot_key];
  const auto release = static_cast<std::uint8_t>(entry.scan_code ^ release_bit);
  image.hot_key_sequence.codes = {entry.scan_code, release, entry.scan_code, release};
  std::copy(entry.label.begin(), entry.label.end(), image.banner.begin() + banner_label_start);
}

}  // namespace huetrace
