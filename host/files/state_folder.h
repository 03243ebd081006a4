// SPDX-License-Identifier: MIT
// Where Huetrace keeps what must outlive a process: the resident copy's log, the records of
// printouts being appended to files.
#pragma once

#include <filesystem>

namespace huetrace::files {

// $XDG_STATE_HOME/huetrace, or ~/.local/state/huetrace; empty with neither (a relative
// $XDG_STATE_HOME counts as unset).
std::filesystem::path state_folder();

}  // namespace huetrace::files
