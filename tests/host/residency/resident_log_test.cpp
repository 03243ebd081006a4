// SPDX-License-Identifier: MIT
// The resident copy's log: a line for each note after the local time, in a folder only the user
// can enter, found where the XDG rules put state.
#include "host/residency/resident_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/host/test_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;

TEST(ResidentLog, LinesGoAfterTheTimeIntoAPrivateFolder) {
  testing::TestFolder folder;
  const fs::path file = folder.root() / "state" / "huetrace" / "ht.log";
  const ResidentLog log(file);
  log.write("LPT2: /dev/usb/lp0 took nothing for 30 seconds");
  log.write("a reason\nover two lines");
  std::ifstream read(file);
  std::string first, second, third;
  std::getline(read, first);
  std::getline(read, second);
  EXPECT_FALSE(std::getline(read, third)) << "each note is one line: " << third;
  // "YYYY-MM-DD HH:MM:SS " before each line's text.
  ASSERT_GE(first.size(), 20u);
  EXPECT_EQ(first[4], '-');
  EXPECT_EQ(first[13], ':');
  EXPECT_EQ(first.substr(20), "LPT2: /dev/usb/lp0 took nothing for 30 seconds");
  EXPECT_EQ(second.substr(20), "a reason over two lines");
  struct stat status {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(ResidentLog, DefaultFileIsInTheStateFolder) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::string saved_state = state ? state : "", saved_home = home ? home : "";
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_STATE_HOME", "/var/state", 1);
  EXPECT_EQ(ResidentLog::default_file(), fs::path("/var/state/huetrace/ht.log"));
  ::setenv("XDG_STATE_HOME", "relative", 1);
  EXPECT_EQ(ResidentLog::default_file(), fs::path("/home/someone/.local/state/huetrace/ht.log"));
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(ResidentLog::default_file(), fs::path("/home/someone/.local/state/huetrace/ht.log"));
  if (state)
    ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  if (home)
    ::setenv("HOME", saved_home.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace huetrace::host
