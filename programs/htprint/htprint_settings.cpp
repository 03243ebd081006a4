#include "programs/htprint/htprint_settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace huetrace::htprint {

host::Expected<SettingsBlock> read_settings_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return path + ": cannot be opened";
  SettingsBytes bytes = settings_bytes(builtin_block);
  file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  if (file.bad())
    return path + ": cannot be read";
  const SettingsBlock block = settings_from_bytes(bytes);
  if (!is_valid_settings_file(block, SettingsReader::installer)) {
    return path + ": not a valid settings file (its magic letters or checksum are wrong)";
  }
  return block;
}

host::Expected<host::Done> write_settings_file(const std::string& path, SettingsBlock block) {
  block.checksum = settings_checksum(block);
  const SettingsBytes bytes = settings_bytes(block);
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    file.close();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return path + ": cannot be written";
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    const std::string reason = error.message();
    std::filesystem::remove(temporary, error);
    return path + ": cannot be written: " + reason;
  }
  return host::Done{};
}

}  // namespace huetrace::htprint
