// The resident copy's log: a line for each failed dump, none for one that printed, the last
// outcome kept for whoever asks.
#include "host/residency/dump_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/host/test_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

TEST(DumpLog, FailuresAreLinesInAPrivateFolderAndTheLastOutcomeIsKept) {
  testing::TestFolder folder;
  const fs::path file = folder.root() / "state" / "huetrace" / "ht.log";
  DumpLog log(file);
  EXPECT_FALSE(log.last().has_value());

  log.record(0, std::nullopt);
  ASSERT_TRUE(log.last().has_value());
  EXPECT_EQ(log.last()->failure, std::nullopt);
  EXPECT_NE(log.last()->text().find(" LPT1: printed"), std::string::npos) << log.last()->text();
  EXPECT_FALSE(fs::exists(file)) << "a dump that printed leaves no line";

  log.record(1, "/dev/usb/lp0 took nothing for 30 seconds");
  log.note("the screen source cannot be read");
  EXPECT_EQ(log.last()->port, 1u);
  const std::string text = read_text(file);
  // "YYYY-MM-DD HH:MM:SS " before each line's text.
  const std::string first = text.substr(0, text.find('\n'));
  ASSERT_GE(first.size(), 20u);
  EXPECT_EQ(first.substr(20), "LPT2: /dev/usb/lp0 took nothing for 30 seconds");
  EXPECT_EQ(first.substr(0, 20), log.last()->text().substr(0, 20));
  EXPECT_NE(text.find("\n"), text.size() - 1) << "two lines";
  EXPECT_EQ(text.substr(text.find('\n') + 21), "the screen source cannot be read\n");
  struct stat status {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(DumpLog, DefaultFileIsInTheStateFolder) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::string saved_state = state ? state : "", saved_home = home ? home : "";
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_STATE_HOME", "/var/state", 1);
  EXPECT_EQ(DumpLog::default_file(), fs::path("/var/state/huetrace/ht.log"));
  ::setenv("XDG_STATE_HOME", "relative", 1);
  EXPECT_EQ(DumpLog::default_file(), fs::path("/home/someone/.local/state/huetrace/ht.log"));
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(DumpLog::default_file(), fs::path("/home/someone/.local/state/huetrace/ht.log"));
  if (state)
    ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  if (home)
    ::setenv("HOME", saved_home.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace huetrace::host
