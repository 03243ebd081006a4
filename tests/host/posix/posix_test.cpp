// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/posix/pipe_pair.h"
#include "host/posix/spawn.h"
#include "host/posix/unique_fd.h"
#include "host/posix/write_without_sigpipe.h"

namespace huetrace::host {
namespace {

bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

std::string read_all(const UniqueFd& fd) {
  std::string text;
  char buffer[256];
  for (ssize_t count; (count = ::read(fd.get(), buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(count));
  return text;
}

// The child's exit status, or -1 when it did not exit by itself.
int exit_status(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UniqueFd, ClosesWhatItHoldsAndNothingItGaveUp) {
  auto pipe = make_pipe();
  ASSERT_TRUE(pipe) << pipe.error().message();
  const int read_end = pipe->read.get(), write_end = pipe->write.get();
  EXPECT_EQ(::fcntl(read_end, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  {
    UniqueFd moved = std::move(pipe->read);
    EXPECT_FALSE(pipe->read);
    EXPECT_TRUE(is_open(read_end));
  }
  EXPECT_FALSE(is_open(read_end));
  const int released = pipe->write.release();
  EXPECT_EQ(released, write_end);
  pipe->write.reset();
  EXPECT_TRUE(is_open(write_end));
  UniqueFd holder(released);
  holder.reset();
  EXPECT_FALSE(is_open(write_end));
}

// A reader that has gone gives EPIPE, and no SIGPIPE is left to end the program.
TEST(WriteWithoutSigpipe, AGoneReaderIsAnErrorNotASignal) {
  auto pipe = make_pipe();
  ASSERT_TRUE(pipe);
  pipe->read.reset();
  const std::uint8_t byte = 'x';
  errno = 0;
  EXPECT_EQ(write_without_sigpipe(pipe->write.get(), &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(Spawn, WiresTheStandardStreamsItIsGiven) {
  auto output = make_pipe(), errors = make_pipe();
  ASSERT_TRUE(output && errors);
  const auto child = spawn(
      {"/bin/sh", "-c", "cat; echo out; echo err >&2; exit 3"},
      {.input_from_null = true, .output = output->write.get(), .errors = errors->write.get()});
  ASSERT_TRUE(child) << child.error().message();
  output->write.reset();
  errors->write.reset();
  EXPECT_EQ(read_all(output->read), "out\n");  // cat read /dev/null: nothing
  EXPECT_EQ(read_all(errors->read), "err\n");
  EXPECT_EQ(exit_status(*child), 3);
}

TEST(Spawn, FindsAProgramInPathOnlyWhenAsked) {
  const auto unsearched = spawn({"true"});
  ASSERT_FALSE(unsearched);
  EXPECT_EQ(unsearched.error(), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(spawn({"/no/such/program"}));
  const auto searched = spawn({"true"}, {.search_path = true});
  ASSERT_TRUE(searched) << searched.error().message();
  EXPECT_EQ(exit_status(*searched), 0);
}

// What the program is started as: a group of its own, and SIGPIPE as a fresh program has it
// although this process ignores it (a command in a pipeline must end when its reader goes).
TEST(Spawn, StartsAProcessGroupWithDefaultSignalsWhenAsked) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  for (const bool fresh : {false, true}) {
    auto output = make_pipe();
    ASSERT_TRUE(output);
    // The shell tells its process group and the mask of the signals it ignores.
    const auto child = spawn(
        {"/bin/sh", "-c", "cut -d' ' -f5 /proc/$$/stat; sed -n 's/^SigIgn:\t//p' /proc/$$/status"},
        {.output = output->write.get(), .own_process_group = fresh, .default_signals = fresh});
    ASSERT_TRUE(child) << child.error().message();
    output->write.reset();
    const std::string said = read_all(output->read);
    EXPECT_EQ(exit_status(*child), 0);
    const auto line_end = said.find('\n');
    ASSERT_NE(line_end, std::string::npos) << said;
    EXPECT_EQ(said.substr(0, line_end) == std::to_string(*child), fresh) << said;
    const unsigned long long ignored = std::stoull(said.substr(line_end + 1), nullptr, 16);
    EXPECT_EQ((ignored >> (SIGPIPE - 1) & 1) == 0, fresh) << said;
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace huetrace::host
