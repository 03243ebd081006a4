// SPDX-License-Identifier: MIT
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
  // A command that is still running is stopped, by its process group, and waited for.
  ~CommandSink() override;

  // Ending, and the stream delivered: pending until the command has exited, whose failing exit
  // status is the error. One still running `command_end` after its input ended, or whose stream
  // failed (it stopped reading, it took nothing for the stall's bound), is stopped: SIGTERM to its
  // process group (the command's shell and what it started), then SIGKILL after `stop_grace`.
  Delivery deliver_now(bool ending) override;

  static constexpr std::chrono::milliseconds stop_grace{1000};

 private:
  CommandSink(UniqueFd pipe_input, pid_t child, std::string command, const SinkBounds& bounds);
  // Whether the command has ended; its failure is recorded.
  bool command_ended(int wait_options);
  // Sends SIGTERM now and SIGKILL once the grace is over; pending until the command has ended.
  Delivery stop_command(Clock::time_point now);

  pid_t child_;
  std::string command_;
  std::optional<Clock::time_point> input_ended_;
  std::optional<Clock::time_point> stop_sent_;
  bool killed_ = false;
};

}  // namespace huetrace::host
