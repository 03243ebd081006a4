#include "programs/htprint/htprint_settings.h"

#include <algorithm>
#include <optional>

#include "files/replaced_file.h"
#include "files/user_file.h"

namespace huetrace::htprint {

host::Expected<SettingsBlock> read_settings_file(const std::string& path) {
  // HT's installer reads the first 42 bytes of whatever the file holds.
  auto read = files::read_user_file(path, {settings_size, false}, files::Accepted::plain_file);
  if (const auto* error = std::get_if<std::string>(&read))
    return *error;
  const auto& read_bytes = std::get<std::vector<std::uint8_t>>(read);
  SettingsBytes bytes = settings_bytes(builtin_block);
  std::copy(read_bytes.begin(), read_bytes.end(), bytes.begin());
  const SettingsBlock block = settings_from_bytes(bytes);
  if (!is_valid_settings_file(block, SettingsReader::installer)) {
    return path + ": not a valid settings file (its magic letters or checksum are wrong)";
  }
  return block;
}

host::Expected<host::Done> write_settings_file(const std::string& path, SettingsBlock block) {
  block.checksum = settings_checksum(block);
  const SettingsBytes bytes = settings_bytes(block);
  return host::done_unless(files::replace_file(path, bytes));
}

}  // namespace huetrace::htprint
