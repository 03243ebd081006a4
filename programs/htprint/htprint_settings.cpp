// SPDX-License-Identifier: MIT
#include "programs/htprint/htprint_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/files/replaced_file.h"
#include "host/files/user_file.h"

namespace huetrace::htprint {

host::Expected<SettingsBlock> read_settings_file(const std::string& path) {
  // HT's installer reads the first 42 bytes of whatever the file holds.
  const files::ReadLimit first_block{settings_size, false};
  auto read = path == files::standard_stream
                  ? files::read_user_descriptor(STDIN_FILENO, "standard input", first_block,
                                                files::Accepted::plain_file_or_pipe)
                  : files::read_user_file(path, first_block, files::Accepted::plain_file);
  if (!read)
    return host::Unexpected(read.error());
  const auto& read_bytes = *read;
  SettingsBytes bytes = settings_bytes(builtin_block);
  std::copy(read_bytes.begin(), read_bytes.end(), bytes.begin());
  const SettingsBlock block = settings_from_bytes(bytes);
  if (!is_valid_settings_file(block, SettingsReader::installer)) {
    return host::Unexpected(
        settings_file_name(path) +
        ": not a valid settings file (its magic letters or checksum are wrong)");
  }
  return block;
}

host::Expected<host::Done> write_settings_file(const std::string& path, SettingsBlock block) {
  block.checksum = settings_checksum(block);
  const SettingsBytes bytes = settings_bytes(block);
  if (path != files::standard_stream)
    return files::replace_file(path, bytes);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0)
    return host::Unexpected(std::string("cannot write the settings to standard output: ") +
                            std::strerror(errno));
  return host::Done{};
}

std::string settings_file_name(const std::string& path) {
  return path == files::standard_stream ? "standard input" : path;
}

}  // namespace huetrace::htprint
