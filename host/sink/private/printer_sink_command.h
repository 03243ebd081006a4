// The stream piped into a command (a raw print queue, a converter), run through /bin/sh -c as the
// user wrote it: running what the user configured is this sink's job.
#pragma once

#include <sys/types.h>

#include "host/sink/private/printer_sink_stream.h"

namespace huetrace::host {

class CommandSink : public StreamSink {
 public:
  static OpenedSink start(const std::string& command);
  ~CommandSink() override;

  // Ends the command's input and waits for it; a failing exit status is the error.
  Expected<Done> finish() override;

 private:
  CommandSink(int pipe_input, pid_t child, std::string command);
  Expected<Done> wait_for_command();

  pid_t child_;
  std::string command_;
};

}  // namespace huetrace::host
