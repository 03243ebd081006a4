// A printer port of the resident machine: the sink its machine configuration names, opened at the
// first byte of a dump. A file or a printer device then stays open, each dump delivered when it
// ends, so a dump allocates nothing; it is opened again when its path names another file by the
// next dump (the printout was moved or removed) or after an error. A command, and a FIFO, learn
// where a job ends only when their input closes: they get one job per dump.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "host/sink/printer_sink.h"

namespace huetrace::host {

class ResidentPrinter final : public PrinterSink {
 public:
  explicit ResidentPrinter(std::string sink_name);

  // A sink that cannot be opened or written drops the dump's bytes: a resident HT reports no
  // printer trouble but a time-out.
  bool take(std::uint8_t byte) override;
  // Ends the dump's job.
  void finish_job();

 private:
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };
  void start_job();
  std::optional<FileIdentity> identity_at_path() const;

  std::string sink_name_;
  std::string path_;  // what a file: or device: sink writes; empty for a command
  std::unique_ptr<HostPrinterSink> sink_;
  std::optional<FileIdentity> opened_;  // the file the sink has open, while it stays open
  bool in_job_ = false;
};

}  // namespace huetrace::host
