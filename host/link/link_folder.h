// SPDX-License-Identifier: MIT
// Where the resident link lives: a folder of the user's own, and the socket and install lock in it.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "host/expected/expected.h"

namespace huetrace::host {

struct LinkPaths {
  std::filesystem::path folder;
  std::filesystem::path socket;        // the resident copy listens here
  std::filesystem::path install_lock;  // held by an installer from "not resident" until it is
};

// $XDG_RUNTIME_DIR/huetrace, or /tmp/huetrace-UID when that is unset: created with mode 0700 if
// it is missing. A folder that is a symbolic link, belongs to another user or is open to others
// is refused (the error says why), since whoever controls it could pose as the resident copy.
Expected<LinkPaths> user_link_paths();

// The same for a given folder.
Expected<LinkPaths> link_paths_in(const std::filesystem::path& folder);

}  // namespace huetrace::host
