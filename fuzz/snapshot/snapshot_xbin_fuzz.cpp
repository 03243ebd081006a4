// SPDX-License-Identifier: MIT
#include "fuzz/fuzz_target.h"
#include "fuzz/snapshot/snapshot_checks.h"

// Every screen, so that the whole file is read and shown, not only its first rows.
bool fuzz_one_input(std::span<const std::uint8_t> bytes) {
  return huetrace::host::check_screens(huetrace::host::load_snapshot_screens(
      bytes, huetrace::host::SnapshotFormat::xbin, {}, huetrace::host::ScreensWanted::every));
}
