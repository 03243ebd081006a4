// SPDX-License-Identifier: MIT
// htprint's command line.
#pragma once

#include <optional>
#include <string>

#include "host/snapshot/snapshot.h"
#include "programs/options/command_line.h"

namespace huetrace::htprint {

struct Options {
  std::string snapshot;
  host::SnapshotOptions screen;
  std::optional<std::string> output;  // as given to -o; none: standard output
  std::optional<std::string> settings_file;
  std::optional<std::string> save_settings_file;
  std::optional<std::string> preview;  // the PNG the stream is rendered into
  std::optional<bool> preview_wide;    // the preview's paper; none: as the settings say
  bool all_screens = false;            // every screen the snapshot holds, not only the first
};

extern const options::CommandLine<Options> command_line;

}  // namespace huetrace::htprint
