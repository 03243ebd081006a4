// The names of printer sinks, as the machine configuration and htprint's -o give them:
// "file:PATH", "device:PATH", "command:CMD", "pdf:FOLDER" or "pdf+prn:FOLDER".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/expected/expected.h"

namespace huetrace::host {

// In the order of their prefixes. pdf: each job rendered into a new PDF in a folder;
// pdf_and_stream: the same, with the job's stream kept beside it.
enum class SinkKind { file, device, command, pdf, pdf_and_stream };

struct SinkName {
  SinkKind kind = SinkKind::file;
  std::string target;  // the path, or the command as written

  // The name as it is written.
  std::string text() const;
  // The file a file or device sink writes; none for a command or a folder of PDFs.
  std::optional<std::string> path() const;
};

// The kind `text` starts with ("file:", "device:", "command:", ...) and what follows it, which may
// be empty; none when it starts with no kind.
std::optional<SinkName> split_sink_name(std::string_view text);

// A whole sink name: a kind and something for it to name; else the reason, quoting `text`.
Expected<SinkName> parse_sink_name(std::string_view text);

}  // namespace huetrace::host
