// Whether a full-screen program can run on the terminal it was started from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace huetrace::host {

inline constexpr int full_screen_columns = 80;
inline constexpr int full_screen_rows = 25;

// What the terminal lacks for `program`'s 80x25 screen, as one line for the user; nothing when
// input and output are a terminal of that size or larger.
std::optional<std::string> full_screen_terminal_problem(std::string_view program, int input_fd,
                                                        int output_fd);

}  // namespace huetrace::host
