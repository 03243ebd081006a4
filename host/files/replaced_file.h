// SPDX-License-Identifier: MIT
// Files that a run replaces as a whole: a printout's pages, a printer stream, a settings file.
// The new contents go to a temporary file in the same folder, which is renamed over the old file
// only once it is complete and on the disk, so a failure on the way (a full disk, a killed run)
// leaves the old file as it was and no temporary behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/expected/expected.h"

namespace huetrace::files {

class ReplacedFile {
 public:
  // The temporary file opened for writing, or why it could not be: a folder where the file
  // should be, a folder that cannot be written. Anything else that already stands at `path` and
  // is no plain file (a device such as /dev/null) is written straight, since it cannot be
  // replaced.
  static host::Expected<ReplacedFile> create(const std::filesystem::path& path);

  ReplacedFile(ReplacedFile&& other) noexcept;
  ReplacedFile& operator=(ReplacedFile&&) = delete;
  ~ReplacedFile();  // removes the temporary unless it was put in place

  int descriptor() const { return descriptor_; }
  // All of the bytes, or the reason they could not be written.
  host::Expected<host::Done> write(std::span<const std::uint8_t> bytes);
  // Ends the writing, the new contents on the disk, and frees the descriptor, for a file that waits
  // for others before it is put in place; or the reason it failed.
  host::Expected<host::Done> close();
  // Puts the new file in place of the old one (closing it first unless it is closed); or the
  // reason it could not be, the old file kept.
  host::Expected<host::Done> put_in_place();

 private:
  ReplacedFile(std::filesystem::path path, std::filesystem::path temporary, int descriptor);
  void discard();

  std::filesystem::path path_;
  std::filesystem::path temporary_;  // empty: written straight into `path_`
  int descriptor_ = -1;
};

// For a program that writes files: a write past the file size limit (`ulimit -f`) then fails with
// EFBIG, to be reported, with the temporary removed and the old file kept, where SIGXFSZ would end
// the program on the spot and leave the temporary behind. Called once, at the start.
void report_size_limit_as_write_error();

// `bytes` as the whole new contents of `path`; the reason it failed, the old file kept.
host::Expected<host::Done> replace_file(const std::filesystem::path& path,
                                        std::span<const std::uint8_t> bytes);

}  // namespace huetrace::files
