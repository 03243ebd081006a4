// SPDX-License-Identifier: MIT
#include "host/posix/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace huetrace::host {
namespace {

// posix_spawn's file actions and attributes, destroyed whatever happens.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

void wire_streams(const SpawnOptions& options, posix_spawn_file_actions_t& actions) {
  if (options.input_from_null)
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  else if (options.input >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.input, STDIN_FILENO);
  if (options.output >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.output, STDOUT_FILENO);
  if (options.errors >= 0)
    posix_spawn_file_actions_adddup2(&actions, options.errors, STDERR_FILENO);
}

void set_process_attributes(const SpawnOptions& options, posix_spawnattr_t& attributes) {
  short flags = 0;
  if (options.own_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  if (options.default_signals) {
    flags |= POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int reset : {SIGPIPE, SIGTERM, SIGINT, SIGHUP})
      sigaddset(&signals, reset);
    posix_spawnattr_setsigdefault(&attributes, &signals);
  }
  posix_spawnattr_setflags(&attributes, flags);
}

}  // namespace

Expected<pid_t, std::error_code> spawn(const std::vector<std::string>& arguments,
                                       const SpawnOptions& options) {
  if (arguments.empty())
    return Unexpected(std::make_error_code(std::errc::invalid_argument));
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  SpawnSetup setup;
  wire_streams(options, setup.actions);
  set_process_attributes(options, setup.attributes);
  pid_t child = 0;
  const auto start = options.search_path ? ::posix_spawnp : ::posix_spawn;
  if (const int failed =
          start(&child, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
      failed != 0)
    return Unexpected(std::error_code(failed, std::generic_category()));
  return child;
}

}  // namespace huetrace::host
