// SPDX-License-Identifier: MIT
// DOS file handles on a host folder, the current directory of drive C:. Names are DOS names
// relative to it; none may leave it. A created file is written under a temporary name and takes
// its place only when it is closed after every write went through, so a save that fails or
// never ends leaves the file it would replace as it was.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace huetrace::vpc {

enum class DosError : std::uint8_t {
  invalid_function = 0x01,
  file_not_found = 0x02,
  path_not_found = 0x03,
  too_many_open_files = 0x04,
  access_denied = 0x05,
  invalid_handle = 0x06,
  invalid_memory_block = 0x09,
  invalid_access_code = 0x0C,
};

// A handle or a byte count, or the error.
struct FileResult {
  std::uint16_t value = 0;
  std::optional<DosError> error;
};

class DosFiles {
 public:
  static constexpr std::size_t handle_count = 20;
  static constexpr std::uint16_t first_file_handle = 5;  // 0-4 are DOS's standard devices

  explicit DosFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;
  // Files still being created are discarded: their saves never completed.
  ~DosFiles();

  // `access`: 0 read, 1 write, 2 both. `owner` is the PSP whose end closes the handle.
  FileResult open(std::string_view name, std::uint8_t access, std::uint16_t owner);
  FileResult create(std::string_view name, std::uint16_t owner);
  FileResult read(std::uint16_t handle, std::span<std::uint8_t> into);
  FileResult write(std::uint16_t handle, std::span<const std::uint8_t> from);
  FileResult close(std::uint16_t handle);
  // Moves the file position to `offset` from the start (origin 0), the position (1) or the end
  // (2); on success `position` is the new one.
  std::optional<DosError> seek(std::uint16_t handle, std::uint8_t origin, std::int32_t offset,
                               std::uint32_t& position);
  void close_all_of(std::uint16_t owner);

  void on_standard_output(std::function<void(std::span<const std::uint8_t>)> output) {
    output_ = std::move(output);
  }
  void limit_disk_space(std::optional<std::uint64_t> bytes) { disk_space_ = bytes; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  enum class LastOperation { none, read, write };
  struct OpenFile {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::filesystem::path path;       // the file the handle stands for
    std::filesystem::path temporary;  // where a created file is written until it is closed
    bool readable = false, writable = false;
    bool write_failed = false;
    LastOperation last = LastOperation::none;
    std::uint16_t owner = 0;
  };

  // The host path of a DOS name, or the error that refuses it. Each part matches an existing
  // entry without regard to case; a missing last part keeps the name as given.
  struct Resolved {
    std::filesystem::path path;
    bool exists = false;
    std::optional<DosError> error;
  };
  Resolved resolve(std::string_view name) const;
  std::optional<std::uint16_t> free_handle() const;
  OpenFile* file(std::uint16_t handle);
  static bool is_console(std::uint16_t handle) { return handle <= 2; }
  // Stdio needs a seek between reading and writing the same stream.
  static void switch_to(OpenFile& open, LastOperation next);

  std::filesystem::path folder_;
  std::array<std::optional<OpenFile>, handle_count> handles_;
  std::function<void(std::span<const std::uint8_t>)> output_;
  std::optional<std::uint64_t> disk_space_;
};

}  // namespace huetrace::vpc
