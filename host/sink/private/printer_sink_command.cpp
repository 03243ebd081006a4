// SPDX-License-Identifier: MIT
#include "host/sink/private/printer_sink_command.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "host/posix/pipe_pair.h"
#include "host/posix/spawn.h"

namespace huetrace::host {

OpenedSink CommandSink::start(const std::string& command, const SinkBounds& bounds) {
  auto pipe = make_pipe();
  if (!pipe)
    return Unexpected("cannot start the command: " + pipe.error().message());
  // A process group of its own, so that stopping the command reaches what its shell started, and
  // the signals as a command expects them, whatever this process holds back or ignores.
  const auto started =
      spawn({"/bin/sh", "-c", command},
            {.input = pipe->read.get(), .own_process_group = true, .default_signals = true});
  pipe->read.reset();
  if (!started)
    return Unexpected("cannot start /bin/sh for the command: " + started.error().message());
  // Only this end waits for nobody: the command's own input stays as commands expect it.
  make_nonblocking(pipe->write.get());
  return std::unique_ptr<HostPrinterSink>(
      new CommandSink(std::move(pipe->write), *started, command, bounds));
}

CommandSink::CommandSink(UniqueFd pipe_input, pid_t child, std::string command,
                         const SinkBounds& bounds)
    : DeviceSink(std::move(pipe_input), "the command '" + command + "'", bounds),
      child_(child),
      command_(std::move(command)) {}

CommandSink::~CommandSink() {
  if (child_ <= 0)
    return;
  // Only when the owner gives up on a delivery: the same steps, waited for here.
  constexpr auto step = std::chrono::milliseconds(5);
  while (stop_command(Clock::now()) == Delivery::pending)
    std::this_thread::sleep_for(step);
}

HostPrinterSink::Delivery CommandSink::deliver_now(bool ending) {
  if (DeviceSink::deliver_now(ending) == Delivery::pending)
    return Delivery::pending;
  if (!ending || child_ <= 0)
    return Delivery::complete;
  const auto now = Clock::now();
  if (!input_ended_)
    input_ended_ = now;
  if (command_ended(WNOHANG))
    return Delivery::complete;
  if (!stop_sent_ && !problem() && now - *input_ended_ < bounds().command_end)
    return Delivery::pending;
  if (!stop_sent_ && !problem()) {
    record_error("the command '" + command_ + "' was still running " +
                 seconds_text(bounds().command_end) + " after its stream ended, and was stopped");
  }
  return stop_command(now);
}

HostPrinterSink::Delivery CommandSink::stop_command(Clock::time_point now) {
  if (child_ <= 0 || command_ended(WNOHANG))
    return Delivery::complete;
  if (!stop_sent_) {
    stop_sent_ = now;
    ::kill(-child_, SIGTERM);  // the command's process group
  } else if (!killed_ && now - *stop_sent_ >= stop_grace) {
    killed_ = true;
    ::kill(-child_, SIGKILL);
  }
  return Delivery::pending;
}

bool CommandSink::command_ended(int wait_options) {
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(child_, &status, wait_options);
  } while (waited < 0 && errno == EINTR);
  if (waited == 0)
    return false;
  child_ = 0;
  std::string failure;
  if (waited < 0) {
    failure = "cannot wait for the command '" + command_ + "': " + std::strerror(errno);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    failure =
        "the command '" + command_ + "' exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    failure =
        "the command '" + command_ + "' was ended by signal " + std::to_string(WTERMSIG(status));
  }
  if (failure.empty())
    return true;
  // A command's own failure says more than the broken pipe it left; once this sink stopped it,
  // the reason it was stopped is the error.
  if (stop_sent_)
    record_error(std::move(failure));
  else
    replace_error(std::move(failure));
  return true;
}

}  // namespace huetrace::host
