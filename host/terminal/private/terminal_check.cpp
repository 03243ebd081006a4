// SPDX-License-Identifier: MIT
#include "host/terminal/private/terminal_check.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace huetrace::host {

Expected<Done> check_full_screen_terminal(std::string_view program, int input_fd, int output_fd) {
  const std::string needs = std::string(program) + ": needs a terminal of at least " +
                            std::to_string(full_screen_columns) + "x" +
                            std::to_string(full_screen_rows);
  winsize size{};
  if (isatty(input_fd) == 0 || isatty(output_fd) == 0 || ioctl(output_fd, TIOCGWINSZ, &size) != 0) {
    return Unexpected(needs + " on standard input and output");
  }
  if (size.ws_col < full_screen_columns || size.ws_row < full_screen_rows) {
    return Unexpected(needs + ", this one is " + std::to_string(size.ws_col) + "x" +
                      std::to_string(size.ws_row));
  }
  return Done{};
}

}  // namespace huetrace::host
