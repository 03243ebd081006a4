// SPDX-License-Identifier: MIT
// A printout that replaces a file: written under a temporary name and put in place only when the
// whole stream is on the disk, so a failed run (a full disk) keeps the file that was there.
#pragma once

#include "host/files/replaced_file.h"
#include "host/sink/private/printer_sink_stream.h"

namespace huetrace::host {

class ReplacedFileSink : public StreamSink {
 public:
  ReplacedFileSink(files::ReplacedFile file, const std::string& path);
  // Unfinished, the old file stays: what is buffered goes into the temporary, which then goes.
  ~ReplacedFileSink() override;

  // Ending, puts the file in place, unless something failed on the way.
  Delivery deliver_now(bool ending) override;
  std::string abandon_job() override;

 private:
  files::ReplacedFile file_;
  bool settled_ = false;  // put in place, or given up
};

}  // namespace huetrace::host
