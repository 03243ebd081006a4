#include "host/residency/program_output.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/link/link_socket.h"

extern char** environ;

namespace huetrace::host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t max_error_bytes = 4096;

// The program writes into a blocking end; this process reads its end without blocking.
struct Pipe {
  UniqueFd read, write;
};
Expected<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0 || ::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0)
    return std::string("cannot make a pipe: ") + std::strerror(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::string first_line(const std::string& text) {
  const auto end = text.find('\n');
  return text.substr(0, end);
}

}  // namespace

Expected<ProgramOutput> program_output(const std::vector<std::string>& arguments,
                                       std::chrono::milliseconds time_limit,
                                       std::size_t max_bytes) {
  const std::string& program = arguments.at(0);
  auto out = make_pipe();
  auto err = make_pipe();
  if (const auto* problem = error_of(out))
    return *problem;
  if (const auto* problem = error_of(err))
    return *problem;
  Pipe& output = std::get<Pipe>(out);
  Pipe& errors = std::get<Pipe>(err);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.write.get(), STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A process group of its own, so that a give-up ends what it started too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int started =
      ::posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  output.write.reset();
  errors.write.reset();
  if (started != 0)
    return program + ": cannot be started: " + std::strerror(started);

  std::string text, error_text;
  std::optional<std::string> failure;
  const auto deadline = Clock::now() + time_limit;
  for (bool out_open = true, err_open = true; out_open || err_open;) {
    std::array<pollfd, 2> fds{pollfd{out_open ? output.read.get() : -1, POLLIN, 0},
                              pollfd{err_open ? errors.read.get() : -1, POLLIN, 0}};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      failure = program + ": gave no answer within " + std::to_string(time_limit.count()) + " ms";
      break;
    }
    if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
      failure = program + ": " + std::strerror(errno);
      break;
    }
    std::array<char, 16384> buffer;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0)
        continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got < 0 && (errno == EAGAIN || errno == EINTR))
        continue;
      if (got <= 0) {
        (i == 0 ? out_open : err_open) = false;
        continue;
      }
      std::string& into = i == 0 ? text : error_text;
      into.append(buffer.data(), static_cast<std::size_t>(got));
      if (error_text.size() > max_error_bytes)
        error_text.resize(max_error_bytes);
    }
    if (text.size() > max_bytes) {
      failure = program + ": wrote more than " + std::to_string(max_bytes) + " bytes";
      break;
    }
  }
  if (failure)
    ::kill(-child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (failure)
    return *failure;
  if (WIFSIGNALED(status))
    return program + ": ended by signal " + std::to_string(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0) {
    const std::string said = first_line(error_text);
    return program + ": exit status " + std::to_string(WEXITSTATUS(status)) +
           (said.empty() ? "" : ": " + said);
  }
  return ProgramOutput{std::move(text)};
}

}  // namespace huetrace::host
