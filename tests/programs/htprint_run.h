// htprint as a user runs it: the built binary, its standard output and error caught in files of
// a test folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/settings/settings_block.h"
#include "tests/host/test_folder.h"

extern char** environ;

namespace huetrace::testing {

struct HtprintOutcome {
  int status = -1;
  std::vector<std::uint8_t> out;
  std::string err;
};

// A settings file as a save writes it, checksum included.
inline std::vector<std::uint8_t> settings_file(SettingsBlock block) {
  block.checksum = settings_checksum(block);
  const SettingsBytes bytes = settings_bytes(block);
  return {bytes.begin(), bytes.end()};
}

// `terminal`: standard output is a terminal (a pty's slave side) rather than a file; `input`: the
// file standard input reads.
inline HtprintOutcome run_htprint(std::vector<std::string> args, const TestFolder& folder,
                                  const std::string& terminal = "",
                                  const std::string& input = "/dev/null") {
  args.insert(args.begin(), HUETRACE_HTPRINT_PATH);
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = folder.path("stdout"), err = folder.path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   terminal.empty() ? out.c_str() : terminal.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  HtprintOutcome result;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = TestFolder::read(out);
  const std::vector<std::uint8_t> err_bytes = TestFolder::read(err);
  result.err.assign(err_bytes.begin(), err_bytes.end());
  return result;
}

}  // namespace huetrace::testing
