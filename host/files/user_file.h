// SPDX-License-Identifier: MIT
// Reading a file that a user named: never more than the caller can use, and never a wait on a
// FIFO or device that nobody feeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/expected/expected.h"

namespace huetrace::files {

// The name a user gives in place of a file for standard input, or, where a file is written, for
// standard output.
inline constexpr std::string_view standard_stream = "-";

enum class Accepted {
  plain_file,            // a FIFO, device or socket is refused at once
  plain_file_or_device,  // character devices too (a console's /dev/vcsa*)
  plain_file_or_pipe,    // FIFOs and pipes too (standard input, a shell's <(...))
};

struct ReadLimit {
  std::size_t bytes;
  bool longer_is_error = true;  // else the file's first `bytes` are what is read
};

// The file's contents, or a message naming it: it cannot be opened, it is a folder, it is not what
// is accepted, or it holds more than the limit allows.
host::Expected<std::vector<std::uint8_t>> read_user_file(const std::filesystem::path& path,
                                                         ReadLimit limit, Accepted accepted);

// The same from a descriptor already open (standard input); `name` is what messages call it.
host::Expected<std::vector<std::uint8_t>> read_user_descriptor(int descriptor,
                                                               const std::string& name,
                                                               ReadLimit limit, Accepted accepted);

// Whether two names lead to one file: by device and inode where both exist, else by their paths
// made absolute and normal.
bool same_file(const std::filesystem::path& one, const std::filesystem::path& other);

}  // namespace huetrace::files
