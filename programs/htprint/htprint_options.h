// htprint's command line.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "host/snapshot/snapshot.h"

namespace huetrace::htprint {

struct Options {
  std::string snapshot;
  host::SnapshotOptions screen;
  std::optional<std::string> output;  // as given to -o; none: standard output
  std::optional<std::string> settings_file;
  std::optional<std::string> save_settings_file;
  std::optional<std::string> preview;  // the PNG the stream is rendered into
  std::optional<bool> preview_wide;    // the preview's paper; none: as the settings say
  bool help = false;
};

struct UsageError {
  std::string message;
};

std::variant<Options, UsageError> parse_options(int argc, const char* const* argv);

extern const char* const help_text;

}  // namespace huetrace::htprint
