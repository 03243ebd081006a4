#include "host/sink/private/printer_sink_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace huetrace::host {

OpenedSink CommandSink::start(const std::string& command) {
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
  return std::unique_ptr<HostPrinterSink>(new CommandSink(pipe_ends[1], child, command));
}

CommandSink::CommandSink(int pipe_input, pid_t child, std::string command)
    : StreamSink(pipe_input, true, "the command '" + command + "'"),
      child_(child),
      command_(std::move(command)) {}

CommandSink::~CommandSink() {
  if (child_ > 0) {
    StreamSink::finish();
    wait_for_command();
  }
}

Expected<Done> CommandSink::finish() {
  const auto streamed = StreamSink::finish();
  const auto command_ended = wait_for_command();
  return error_of(command_ended) ? command_ended : streamed;
}

Expected<Done> CommandSink::wait_for_command() {
  if (child_ <= 0)
    return Done{};
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(child_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  child_ = 0;
  if (waited < 0)
    return "cannot wait for the command '" + command_ + "': " + std::strerror(errno);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    return "the command '" + command_ + "' exited with status " +
           std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return "the command '" + command_ + "' was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return Done{};
}

}  // namespace huetrace::host
