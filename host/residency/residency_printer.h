// SPDX-License-Identifier: MIT
// A printer port of the resident machine: the sink its machine configuration names, opened at the
// first byte of a dump. A file or a printer device then stays open, each dump delivered when it
// ends, so a dump allocates nothing; it is opened again when its path names another file by the
// next dump (the printout was moved or removed) or after an error. A command, and a FIFO, learn
// where a job ends only when their input closes: they get one job per dump.
//
// Nothing here waits: what a slow printer has not taken when the dump ends is delivered by
// `deliver`, which the resident machine calls at every turn of its loop, so its link is served
// meanwhile. Every dump's outcome is reported once its delivery is over.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/sink/printer_sink.h"

namespace huetrace::host {

class ResidentPrinter final : public PrinterSink {
 public:
  // Told once per dump: nothing when it was printed, else why not.
  using Report = std::function<void(const std::optional<std::string>& failure)>;

  explicit ResidentPrinter(std::string sink_name, SinkBounds bounds = {});
  void report_to(Report report) { report_ = std::move(report); }
  // Where the sink's notes go (it waits for a file, it cut off a dead writer's job).
  void note_to(HostPrinterSink::Note note) { note_ = std::move(note); }

  // A sink that cannot be opened drops the dump's bytes (its reason is the dump's outcome); while
  // the dump before is still being delivered, a byte is not taken.
  bool take(std::uint8_t byte) override;
  // Ends the dump's job: its delivery goes on in `deliver`.
  void finish_job();
  // One step of delivering the ended job that never waits.
  void deliver();
  bool delivering() const { return delivering_; }
  // When the dump under way (taking bytes, or still being delivered) took its first byte; none
  // between dumps.
  std::optional<std::chrono::system_clock::time_point> dump_since() const { return dump_since_; }
  // The resident copy is ending: a dump under way is given up as its sink gives up a job (what a
  // printer took stays printed, a file is cut back to the dumps before it), one still being
  // delivered gets one more step of delivery (what the printer takes now); either is reported as
  // cut short, unless that step completed it.
  void abandon();
  // The next dump prints nothing, for this reason (its screen could not be had).
  void drop_next_job(std::string reason) { dropped_job_ = std::move(reason); }
  void keep_next_job() { dropped_job_.reset(); }

 private:
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };
  void start_job();
  std::optional<FileIdentity> identity_at_path() const;
  void end_delivery(const std::optional<std::string>& failure);

  std::string sink_name_;
  SinkBounds bounds_;
  std::string path_;  // what a file: or device: sink writes; empty for a command
  Report report_;
  HostPrinterSink::Note note_;
  std::unique_ptr<HostPrinterSink> sink_;
  std::optional<FileIdentity> opened_;      // the file the sink has open, while it stays open
  std::optional<std::string> job_failure_;  // the dump's outcome before delivery: dropped
  std::optional<std::string> dropped_job_;
  std::optional<std::chrono::system_clock::time_point> dump_since_;
  bool in_job_ = false;
  bool delivering_ = false;
};

}  // namespace huetrace::host
