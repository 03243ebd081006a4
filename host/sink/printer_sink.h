// SPDX-License-Identifier: MIT
// Where a printer port's stream goes on Linux: a file, a device, a command, a printer on the
// network, standard output.
// The engine sends one byte per BIOS call, so every sink buffers; what it could not deliver, or a
// command that failed, is reported by finish(). A sink never waits for a printer that takes
// nothing while the engine offers bytes: the byte is refused, and the engine bounds the stall.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/expected/expected.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

// How long a sink goes on with a printer that does not get on.
struct SinkBounds {
  // A printer that takes nothing for this long, counted from the last byte it took (or from the
  // first byte held after it had taken all before), has failed: what is left is dropped. One
  // bound for a stall, whether the engine meets it or the drain after the dump's end, and as long
  // as the engine's own patience. A printer on the network that has taken the whole stream must
  // close its connection within it too.
  std::chrono::milliseconds stall{30'000};
  // A command still running this long after its stream ended is reported, and stopped.
  std::chrono::milliseconds command_end{30'000};
  // A printer on the network that has not accepted the connection this long after it was asked
  // has failed.
  std::chrono::milliseconds connect{5'000};
};

// The bounds above, or, when HUETRACE_SINK_BOUNDS_MS holds a number of milliseconds, every one of
// them that long: so that tests of a printer that fails need not wait half a minute.
SinkBounds sink_bounds_from_environment();

// "30 seconds", "0.2 seconds": a bound as messages give it.
std::string seconds_text(std::chrono::milliseconds time);

class HostPrinterSink : public PrinterSink {
 public:
  enum class Delivery { complete, pending };

  // One step that never waits: delivers what the output takes now; with `ending`, and everything
  // delivered, ends the output (a command has its input closed and has exited). Pending while
  // there is more to do. An error or a stall past its bound completes the step with an error.
  virtual Delivery deliver_now(bool ending) = 0;
  // The first error met so far, if any. Bytes taken after an error are dropped: the error is the
  // dump's result.
  virtual std::optional<std::string> problem() const = 0;

  // The job under way is given up (the program ends in the middle of a dump): one more step of
  // delivery, and the output ends. Says what became of the job: what a printer took of it stays
  // printed; a file appended to is cut back to the whole jobs before it; a file to be replaced
  // stays as it was.
  virtual std::string abandon_job();

  // Delivers what is buffered and keeps the output open for more, so that one sink can serve
  // dump after dump; waits as long as the bounds above allow.
  Expected<Done> flush();
  // Delivers what is buffered and ends the output, waiting as long as the bounds allow.
  Expected<Done> finish();

  // Where the sink tells what the user should know that is no error: it waits for a file that
  // another printout holds, it cut off what a writer that died left there. Nowhere until given.
  using Note = std::function<void(const std::string&)>;
  void tell_notes_to(Note note) { note_ = std::move(note); }

 protected:
  void note(const std::string& text) const {
    if (note_)
      note_(text);
  }

 private:
  Expected<Done> deliver_waiting(bool ending);

  Note note_;
};

using OpenedSink = Expected<std::unique_ptr<HostPrinterSink>>;

// As the machine configuration names sinks: "file:PATH" (appended to, a whole job at a time, which
// holds the file's lock from its first write to its end, so that jobs of several writers follow
// one another whole: one that fails is cut off the file again, and one whose writer died is cut
// off by the next; a FIFO or device found there is written as a device is),
// "device:PATH" (written without blocking: a byte the device cannot take now is not taken, and
// offered again), "command:CMD" (the stream piped into CMD, run by /bin/sh -c as written, its pipe
// written as a device is), "pdf:FOLDER" (each job a new PDF in FOLDER, made if it is not there),
// "pdf+prn:FOLDER" (the same, each job's stream kept beside its PDF), "socket:HOST[:PORT]" (a
// printer on the network taking the raw stream; the host is looked up here, the connection made
// without waiting). Else the error.
OpenedSink open_printer_sink(std::string_view sink_name, const SinkBounds& bounds = {});

// A file replaced by the stream once finish() has delivered all of it; until then, and after a
// failure, the old file stays as it was.
OpenedSink open_replaced_file_sink(const std::string& path);

// Standard output of this process.
std::unique_ptr<HostPrinterSink> standard_output_sink();

}  // namespace huetrace::host
