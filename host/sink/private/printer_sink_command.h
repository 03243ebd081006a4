// The stream piped into a command (a raw print queue, a converter), run through /bin/sh -c as the
// user wrote it: running what the user configured is this sink's job. The pipe is written without
// blocking, as a device is; at the end the command gets the end of its input and is waited for,
// within a bound.
#pragma once

#include <sys/types.h>

#include "host/sink/private/printer_sink_device.h"

namespace huetrace::host {

class CommandSink : public DeviceSink {
 public:
  static OpenedSink start(const std::string& command, const SinkBounds& bounds);
  // A command that is still running is stopped, by its id, and waited for.
  ~CommandSink() override;

  // Ending, and the stream delivered: pending until the command has exited, whose failing exit
  // status is the error; one still running its bound after its input ended is stopped.
  Delivery deliver_now(bool ending) override;

 private:
  CommandSink(int pipe_input, pid_t child, std::string command, const SinkBounds& bounds);
  // Whether the command has ended; its failure is recorded.
  bool command_ended(int wait_options);

  pid_t child_;
  std::string command_;
  std::optional<Clock::time_point> input_ended_;
};

}  // namespace huetrace::host
