#include "host/sink/private/printer_sink_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace huetrace::host {

OpenedSink CommandSink::start(const std::string& command, const SinkBounds& bounds) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return "cannot start the command: " + std::string(std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  std::string shell = "/bin/sh", option = "-c", script = command;
  char* const argv[] = {shell.data(), option.data(), script.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  if (failed != 0) {
    ::close(pipe_ends[1]);
    return "cannot start /bin/sh for the command: " + std::string(std::strerror(failed));
  }
  // Only this end waits for nobody: the command's own input stays as commands expect it.
  ::fcntl(pipe_ends[1], F_SETFL, ::fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<HostPrinterSink>(new CommandSink(pipe_ends[1], child, command, bounds));
}

CommandSink::CommandSink(int pipe_input, pid_t child, std::string command, const SinkBounds& bounds)
    : DeviceSink(pipe_input, "the command '" + command + "'", bounds),
      child_(child),
      command_(std::move(command)) {}

CommandSink::~CommandSink() {
  if (child_ > 0) {
    ::kill(child_, SIGTERM);
    command_ended(0);
  }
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
  if (now - *input_ended_ < bounds().command_end)
    return Delivery::pending;
  record_error("the command '" + command_ + "' was still running " +
               seconds_text(bounds().command_end) + " after its stream ended, and was stopped");
  ::kill(child_, SIGTERM);
  command_ended(0);
  return Delivery::complete;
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
  if (waited < 0) {
    record_error("cannot wait for the command '" + command_ + "': " + std::strerror(errno));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    record_error("the command '" + command_ + "' exited with status " +
                 std::to_string(WEXITSTATUS(status)));
  } else if (WIFSIGNALED(status)) {
    record_error("the command '" + command_ + "' was ended by signal " +
                 std::to_string(WTERMSIG(status)));
  }
  return true;
}

}  // namespace huetrace::host
