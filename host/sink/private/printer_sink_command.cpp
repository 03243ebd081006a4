#include "host/sink/private/printer_sink_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace huetrace::host {

OpenedSink CommandSink::start(const std::string& command, const SinkBounds& bounds) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return Unexpected("cannot start the command: " + std::string(std::strerror(errno)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  std::string shell = "/bin/sh", option = "-c", script = command;
  char* const argv[] = {shell.data(), option.data(), script.data(), nullptr};
  // A process group of its own, so that stopping the command reaches what its shell started, and
  // the signals as a command expects them, whatever this process holds back or ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  for (const int reset : {SIGPIPE, SIGTERM, SIGINT, SIGHUP})
    sigaddset(&signals, reset);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  pid_t child = 0;
  const int failed = posix_spawn(&child, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  if (failed != 0) {
    ::close(pipe_ends[1]);
    return Unexpected("cannot start /bin/sh for the command: " +
                      std::string(std::strerror(failed)));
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
