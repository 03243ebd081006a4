#include "fuzz/fuzz_target.h"
#include "fuzz/snapshot/snapshot_checks.h"

// Every screen of the art, so that the whole grid is read and shown, not only its first rows.
bool fuzz_one_input(std::span<const std::uint8_t> bytes) {
  const auto screens = huetrace::host::load_ansi_screens(bytes, {});
  if (const auto* error = huetrace::host::error_of(screens))
    return huetrace::host::check_snapshot(*error);
  for (const auto& screen : std::get<huetrace::host::SnapshotScreens>(screens))
    huetrace::host::require(huetrace::host::check_snapshot(screen), "every screen loads");
  return true;
}
