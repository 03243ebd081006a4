// SPDX-License-Identifier: MIT
// Several htprint runs appending to one file at once, and one killed in the middle of its job:
// the file holds whole printouts only, each once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/bounded_wait.h"
#include "tests/host/test_folder.h"
#include "tests/programs/htprint/htprint_run.h"

namespace huetrace {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class HtprintWriters : public ::testing::Test {
 protected:
  // The jobs are recorded in the test's own state folder, which the runs inherit.
  HtprintWriters() {
    if (const char* state = std::getenv("XDG_STATE_HOME"))
      saved_state_ = state;
    ::setenv("XDG_STATE_HOME", folder_.path("state").c_str(), 1);
  }
  ~HtprintWriters() override {
    if (saved_state_)
      ::setenv("XDG_STATE_HOME", saved_state_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }

  // ANSI art of `rows` full rows that no other writer's matches, printed screen after screen: a
  // printout of many times what a sink buffers.
  std::string art(int writer, int rows) const {
    std::string text;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < 80; ++column) {
        text += "\x1b[" + std::to_string(30 + (row + column + writer) % 8) + "m";
        text += static_cast<char>('!' + (row * 7 + column * (writer + 1)) % 90);
      }  // a full row wraps to the next
    }
    const std::string name = "art" + std::to_string(writer) + ".ans";
    folder_.write(name, Bytes(text.begin(), text.end()));
    return folder_.path(name);
  }

  // htprint started, not waited for; its standard error goes to `name`.err. `size_limit`: the
  // run may not make a file longer than this many 512-byte blocks (a disk that fills).
  pid_t start(const std::vector<std::string>& args, const std::string& name,
              int size_limit = 0) const {
    std::vector<std::string> command{HUETRACE_HTPRINT_PATH};
    if (size_limit > 0) {
      command = {"/bin/sh", "-c",
                 "ulimit -f " + std::to_string(size_limit) + "; exec \"$0\" \"$@\"",
                 HUETRACE_HTPRINT_PATH};
    }
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : command)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string err = folder_.path(name + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return child;
  }

  static int exit_status(pid_t child) {
    const auto status = testing::wait_for_child(child);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

  std::string said(const std::string& name) const {
    const Bytes err = testing::TestFolder::read(folder_.path(name + ".err"));
    return {err.begin(), err.end()};
  }

  // A run's printout alone, into a file of its own.
  Bytes printout_of(const std::string& snapshot, const std::string& name) const {
    const std::string alone = folder_.path(name + ".prn");
    EXPECT_EQ(exit_status(start({"--all-screens", "-o", alone, snapshot}, name)), 0);
    return testing::TestFolder::read(alone);
  }

  fs::path jobs_folder() const { return folder_.root() / "state" / "huetrace" / "jobs"; }

  testing::TestFolder folder_;

 private:
  std::optional<std::string> saved_state_;
};

// Whether `file` is the printouts one after another, each once, in any order.
bool whole_printouts_each_once(const Bytes& file, std::vector<Bytes> printouts) {
  std::size_t at = 0;
  while (!printouts.empty()) {
    const auto next = std::find_if(printouts.begin(), printouts.end(), [&](const Bytes& printout) {
      return file.size() - at >= printout.size() &&
             std::equal(printout.begin(), printout.end(), file.begin() + static_cast<long>(at));
    });
    if (next == printouts.end())
      return false;
    at += next->size();
    printouts.erase(next);
  }
  return at == file.size();
}

TEST_F(HtprintWriters, RacingPrintoutsLandWholeEachOnceAndAFailedOneTakesOnlyItsOwnBytes) {
  const std::string file = folder_.path("LPT1.PRN");
  struct Case {
    int writers;
    bool last_fails;  // its disk fills: its job is cut off again
  };
  for (const Case c : {Case{2, false}, Case{4, false}, Case{4, true}}) {
    const std::string what =
        std::to_string(c.writers) + " writers" + (c.last_fails ? ", the last one failing" : "");
    std::vector<std::string> snapshots;
    std::vector<Bytes> printed;
    for (int writer = 0; writer < c.writers; ++writer) {
      snapshots.push_back(art(writer, 1500));
      if (!c.last_fails || writer + 1 < c.writers)
        printed.push_back(printout_of(snapshots.back(), "alone" + std::to_string(writer)));
    }
    fs::remove(file);
    std::vector<pid_t> runs;
    for (int writer = 0; writer < c.writers; ++writer) {
      const bool fails = c.last_fails && writer + 1 == c.writers;
      runs.push_back(start({"--all-screens", "-o", "file:" + file, snapshots[writer]},
                           "writer" + std::to_string(writer), fails ? 100 : 0));
    }
    for (int writer = 0; writer < c.writers; ++writer) {
      const bool fails = c.last_fails && writer + 1 == c.writers;
      const std::string name = "writer" + std::to_string(writer);
      EXPECT_EQ(exit_status(runs[writer]), fails ? 3 : 0) << what << ": " << said(name);
      if (fails) {
        EXPECT_NE(said(name).find("the job was not kept"), std::string::npos) << said(name);
      }
    }
    EXPECT_TRUE(whole_printouts_each_once(testing::TestFolder::read(file), printed)) << what;
    EXPECT_TRUE(fs::is_empty(jobs_folder())) << what;
  }
}

TEST_F(HtprintWriters, PrintoutOfAKilledRunIsCutOffByTheNextRun) {
  const std::string file = folder_.path("LPT1.PRN");
  const std::string earlier_art = art(0, 50), killed_art = art(1, 9000), next_art = art(2, 50);
  const Bytes earlier = printout_of(earlier_art, "earlier");
  const Bytes next = printout_of(next_art, "next");
  folder_.write("LPT1.PRN", earlier);

  // Killed as soon as its job's first bytes are on the file, which the job outlasts many times;
  // tried again, a few times, should a loaded machine let the run end first.
  bool killed_in_the_middle = false;
  for (int attempt = 0; attempt < 5 && !killed_in_the_middle; ++attempt) {
    folder_.write("LPT1.PRN", earlier);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, file.c_str(), IN_MODIFY), 0);
    const pid_t killed = start({"--all-screens", "-o", "file:" + file, killed_art}, "killed");
    pollfd modified{watch, POLLIN, 0};
    EXPECT_EQ(::poll(&modified, 1, static_cast<int>(testing::hang_limit.count() * 1000)), 1);
    ::kill(killed, SIGKILL);
    ::close(watch);
    EXPECT_EQ(exit_status(killed), -1);
    killed_in_the_middle = !fs::is_empty(jobs_folder());
    if (!killed_in_the_middle)
      fs::remove_all(jobs_folder());
  }
  ASSERT_TRUE(killed_in_the_middle) << "every run ended before it was killed";
  ASSERT_GT(fs::file_size(file), earlier.size());

  const auto run = testing::run_htprint({"--all-screens", "-o", "file:" + file, next_art}, folder_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("htprint: " + file + ": the "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("of an unfinished printout were cut off"), std::string::npos) << run.err;
  Bytes expected = earlier;
  expected.insert(expected.end(), next.begin(), next.end());
  EXPECT_EQ(testing::TestFolder::read(file), expected);
  EXPECT_TRUE(fs::is_empty(jobs_folder()));
}

}  // namespace
}  // namespace huetrace
