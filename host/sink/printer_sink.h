// Where a printer port's stream goes on Linux: a file, a device, a command, standard output.
// The engine sends one byte per BIOS call, so every sink buffers; what it could not deliver, or a
// command that failed, is reported by finish().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "host/expected/expected.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

class HostPrinterSink : public PrinterSink {
 public:
  // Delivers what is buffered and keeps the output open for more, so that one sink can serve
  // dump after dump; the first error met so far, if any.
  virtual Expected<Done> flush() = 0;
  // Delivers what is buffered and ends the output; the first error met on the way, if any.
  // Bytes taken after an error are dropped: the error is the dump's result.
  virtual Expected<Done> finish() = 0;
};

using OpenedSink = Expected<std::unique_ptr<HostPrinterSink>>;

// As the machine configuration names sinks: "file:PATH" (appended to), "device:PATH" (written
// without blocking: a byte the device cannot take now is not taken, and offered again),
// "command:CMD" (the stream piped into CMD, run by /bin/sh -c as written). Else the error.
OpenedSink open_printer_sink(std::string_view sink_name);

// A file replaced by the stream once finish() has delivered all of it; until then, and after a
// failure, the old file stays as it was.
OpenedSink open_replaced_file_sink(const std::string& path);

// Standard output of this process.
std::unique_ptr<HostPrinterSink> standard_output_sink();

}  // namespace huetrace::host
