// SPDX-License-Identifier: MIT
#include "fuzz/fuzz_target.h"
#include "fuzz/snapshot/snapshot_checks.h"

bool fuzz_one_input(std::span<const std::uint8_t> bytes) {
  return huetrace::host::check_snapshot(huetrace::host::load_png(bytes, {}));
}
