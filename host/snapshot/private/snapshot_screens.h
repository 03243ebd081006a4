// SPDX-License-Identifier: MIT
// Each text format's screens, 25 rows at a time (or, for display memory, its pages): the first or
// every one. The loaders in snapshot.h give the first.
#pragma once

#include <cstdint>
#include <span>

#include "host/snapshot/snapshot.h"

namespace huetrace::host {

SnapshotScreensResult bin_screens(std::span<const std::uint8_t> bytes,
                                  const SnapshotOptions& options, ScreensWanted wanted);
SnapshotScreensResult xbin_screens(std::span<const std::uint8_t> bytes,
                                   const SnapshotOptions& options, ScreensWanted wanted);
SnapshotScreensResult vcsa_screens(std::span<const std::uint8_t> bytes,
                                   const SnapshotOptions& options, ScreensWanted wanted);
SnapshotScreensResult ansi_screens(std::span<const std::uint8_t> bytes,
                                   const SnapshotOptions& options, ScreensWanted wanted);

}  // namespace huetrace::host
