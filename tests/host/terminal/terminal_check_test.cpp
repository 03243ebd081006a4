// SPDX-License-Identifier: MIT
#include "host/terminal/private/terminal_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace huetrace::host {
namespace {

// A pseudo-terminal of a chosen size, as a full-screen program would find it.
class PseudoTerminal {
 public:
  PseudoTerminal(unsigned short columns, unsigned short rows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    EXPECT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  }
  ~PseudoTerminal() {
    close(slave_);
    close(master_);
  }
  int fd() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(TerminalCheck, AcceptsATerminalOfAtLeast80x25) {
  PseudoTerminal exact(80, 25), larger(132, 50);
  EXPECT_EQ(check_full_screen_terminal("htcfg", exact.fd(), exact.fd()), Done{});
  EXPECT_EQ(check_full_screen_terminal("htcfg", larger.fd(), larger.fd()), Done{});
}

TEST(TerminalCheck, NamesTheSizeNeededWhenTheTerminalIsSmaller) {
  PseudoTerminal narrow(79, 25), short_one(80, 24);
  EXPECT_EQ(check_full_screen_terminal("htcfg", narrow.fd(), narrow.fd()),
            Unexpected("htcfg: needs a terminal of at least 80x25, this one is 79x25"));
  EXPECT_EQ(check_full_screen_terminal("htcfg", short_one.fd(), short_one.fd()),
            Unexpected("htcfg: needs a terminal of at least 80x25, this one is 80x24"));
}

TEST(TerminalCheck, NeedsATerminalOnBothInputAndOutput) {
  PseudoTerminal terminal(80, 25);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const Expected<Done> expected =
      Unexpected("htcfg: needs a terminal of at least 80x25 on standard input and output");
  EXPECT_EQ(check_full_screen_terminal("htcfg", pipe_ends[0], terminal.fd()), expected);
  EXPECT_EQ(check_full_screen_terminal("htcfg", terminal.fd(), pipe_ends[1]), expected);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
}  // namespace huetrace::host
