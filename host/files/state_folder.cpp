// SPDX-License-Identifier: MIT
#include "host/files/state_folder.h"

#include <cstdlib>

namespace huetrace::files {

std::filesystem::path state_folder() {
  if (const char* state_home = std::getenv("XDG_STATE_HOME");
      state_home != nullptr && state_home[0] == '/') {
    return std::filesystem::path(state_home) / "huetrace";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".local" / "state" / "huetrace";
  return {};
}

}  // namespace huetrace::files
