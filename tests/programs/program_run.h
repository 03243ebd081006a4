// SPDX-License-Identifier: MIT
// A program as a user runs it: the built binary, its standard output and error caught in files of
// a test folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/bounded_wait.h"
#include "tests/host/test_folder.h"

extern char** environ;

namespace huetrace::testing {

struct ProgramOutcome {
  int status = -1;
  std::vector<std::uint8_t> out;
  std::string err;
};

// A program that runs on past hang_limit is killed, and its status is -1. `output`: the file
// standard output is opened on (a terminal's pty slave, /dev/full) rather than
// one of the folder's, which is read back as `out`; `input`: the file standard input reads.
inline ProgramOutcome run_program(const std::string& program, std::vector<std::string> args,
                                  const TestFolder& folder, const std::string& output = "",
                                  const std::string& input = "/dev/null") {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = folder.path("stdout"), err = folder.path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   output.empty() ? out.c_str() : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  ProgramOutcome result;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    const auto status = wait_for_child(child);
    result.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (output.empty())
    result.out = TestFolder::read(out);
  const std::vector<std::uint8_t> err_bytes = TestFolder::read(err);
  result.err.assign(err_bytes.begin(), err_bytes.end());
  return result;
}

}  // namespace huetrace::testing
