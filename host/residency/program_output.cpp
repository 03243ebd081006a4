// SPDX-License-Identifier: MIT
#include "host/residency/program_output.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "host/posix/pipe_pair.h"
#include "host/posix/spawn.h"

namespace huetrace::host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t max_error_bytes = 4096;

// The program writes into a blocking end; this process reads its end without blocking.
Expected<PipePair> make_output_pipe() {
  auto made = make_pipe();
  if (!made)
    return Unexpected("cannot make a pipe: " + made.error().message());
  if (!make_nonblocking(made->read.get()))
    return Unexpected(std::string("cannot make a pipe: ") + std::strerror(errno));
  return std::move(*made);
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
  auto out = make_output_pipe();
  auto err = make_output_pipe();
  if (!out)
    return Unexpected(out.error());
  if (!err)
    return Unexpected(err.error());
  PipePair& output = *out;
  PipePair& errors = *err;

  // A process group of its own, so that a give-up ends what it started too.
  const auto started = spawn(arguments, {.search_path = true,
                                         .input_from_null = true,
                                         .output = output.write.get(),
                                         .errors = errors.write.get(),
                                         .own_process_group = true});
  output.write.reset();
  errors.write.reset();
  if (!started)
    return Unexpected(program + ": cannot be started: " + started.error().message());
  const pid_t child = *started;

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
    return Unexpected(*failure);
  if (WIFSIGNALED(status))
    return Unexpected(program + ": ended by signal " + std::to_string(WTERMSIG(status)));
  if (WEXITSTATUS(status) != 0) {
    const std::string said = first_line(error_text);
    return Unexpected(program + ": exit status " + std::to_string(WEXITSTATUS(status)) +
                      (said.empty() ? "" : ": " + said));
  }
  return ProgramOutput{std::move(text)};
}

}  // namespace huetrace::host
