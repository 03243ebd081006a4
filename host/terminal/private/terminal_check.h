// SPDX-License-Identifier: MIT
// Whether a full-screen program can run on the terminal it was started from.
#pragma once

#include <string_view>

#include "host/expected/expected.h"

namespace huetrace::host {

inline constexpr int full_screen_columns = 80;
inline constexpr int full_screen_rows = 25;

// Done when input and output are a terminal of 80x25 or larger; else what the terminal lacks for
// `program`'s screen, as one line for the user.
Expected<Done> check_full_screen_terminal(std::string_view program, int input_fd, int output_fd);

}  // namespace huetrace::host
