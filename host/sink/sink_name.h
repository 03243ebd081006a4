// The names of printer sinks, as the machine configuration and htprint's -o give them:
// "file:PATH", "device:PATH" or "command:CMD".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/expected/expected.h"

namespace huetrace::host {

enum class SinkKind { file, device, command };  // in the order of their prefixes

struct SinkName {
  SinkKind kind = SinkKind::file;
  std::string target;  // the path, or the command as written

  // The name as it is written.
  std::string text() const;
  // The file a file or device sink writes; none for a command.
  std::optional<std::string> path() const;
};

// The kind `text` starts with ("file:", "device:", "command:") and what follows it, which may be
// empty; none when it starts with no kind.
std::optional<SinkName> split_sink_name(std::string_view text);

// A whole sink name: a kind and something for it to name; else the reason, quoting `text`.
Expected<SinkName> parse_sink_name(std::string_view text);

}  // namespace huetrace::host
