// SPDX-License-Identifier: MIT
#include "platform/virtual/private/dos_files.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace huetrace::vpc {

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t access_mask = 0x07;
constexpr std::uint8_t read_access = 0, write_access = 1, read_write_access = 2;
constexpr std::string_view forbidden_characters = "\"*?<>|:";

bool same_dos_name(std::string_view a, std::string_view b) {
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return upper(x) == upper(y); });
}

// The entry of `folder` called `part`: the exact name first, else one that differs in case.
std::optional<fs::path> find_entry(const fs::path& folder, std::string_view part) {
  std::error_code error;
  if (fs::exists(folder / std::string(part), error))
    return folder / std::string(part);
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (same_dos_name(entry.path().filename().string(), part))
      return entry.path();
  }
  return std::nullopt;
}

}  // namespace

DosFiles::~DosFiles() {
  for (auto& open : handles_) {
    if (open && !open->temporary.empty()) {
      open->file.reset();
      std::error_code ignored;
      fs::remove(open->temporary, ignored);
    }
  }
}

DosFiles::Resolved DosFiles::resolve(std::string_view name) const {
  if (folder_.empty())
    return Resolved{{}, false, DosError::path_not_found};
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = name.find_first_of("\\/", start);
    parts.push_back(name.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  // A drive, a leading separator (an absolute path), "." or ".." or an empty part is refused.
  for (const std::string_view part : parts) {
    const bool bad_character = std::any_of(part.begin(), part.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 ||
             forbidden_characters.find(c) != std::string_view::npos;
    });
    if (part.empty() || part == "." || part == ".." || bad_character) {
      return Resolved{{}, false, DosError::path_not_found};
    }
  }
  fs::path path = folder_;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const auto found = find_entry(path, parts[i]);
    if (!found) {
      if (!last)
        return Resolved{{}, false, DosError::path_not_found};
      return Resolved{path / std::string(parts[i]), false, std::nullopt};
    }
    std::error_code error;
    if (!last && !fs::is_directory(*found, error))
      return Resolved{{}, false, DosError::path_not_found};
    path = *found;
  }
  return Resolved{path, true, std::nullopt};
}

std::optional<std::uint16_t> DosFiles::free_handle() const {
  for (std::uint16_t handle = first_file_handle; handle < handle_count; ++handle) {
    if (!handles_[handle])
      return handle;
  }
  return std::nullopt;
}

DosFiles::OpenFile* DosFiles::file(std::uint16_t handle) {
  if (handle >= handle_count || !handles_[handle])
    return nullptr;
  return &*handles_[handle];
}

FileResult DosFiles::open(std::string_view name, std::uint8_t access, std::uint16_t owner) {
  access &= access_mask;
  if (access != read_access && access != write_access && access != read_write_access) {
    return FileResult{0, DosError::invalid_access_code};
  }
  const Resolved resolved = resolve(name);
  if (resolved.error)
    return FileResult{0, resolved.error};
  if (!resolved.exists)
    return FileResult{0, DosError::file_not_found};
  // A folder is no file, and a FIFO or device would keep the program waiting for whoever writes
  // it, or feed it without end.
  std::error_code error;
  if (!fs::is_regular_file(resolved.path, error))
    return FileResult{0, DosError::access_denied};
  const auto handle = free_handle();
  if (!handle)
    return FileResult{0, DosError::too_many_open_files};
  std::FILE* stream = std::fopen(resolved.path.c_str(), access == read_access ? "rb" : "r+b");
  if (stream == nullptr)
    return FileResult{0, DosError::access_denied};
  // Moved in whole: clang cannot default-construct a nested record with member initialisers here.
  OpenFile& open = handles_[*handle].emplace(OpenFile{});
  open.file.reset(stream);
  open.path = resolved.path;
  open.readable = access != write_access;
  open.writable = access != read_access;
  open.owner = owner;
  return FileResult{*handle, std::nullopt};
}

FileResult DosFiles::create(std::string_view name, std::uint16_t owner) {
  const Resolved resolved = resolve(name);
  if (resolved.error)
    return FileResult{0, resolved.error};
  std::error_code error;
  if (resolved.exists && fs::is_directory(resolved.path, error)) {
    return FileResult{0, DosError::access_denied};
  }
  const auto handle = free_handle();
  if (!handle)
    return FileResult{0, DosError::too_many_open_files};
  fs::path temporary = resolved.path;
  temporary.replace_filename("." + resolved.path.filename().string() + ".part" +
                             std::to_string(*handle));
  std::FILE* stream = std::fopen(temporary.c_str(), "w+b");
  if (stream == nullptr)
    return FileResult{0, DosError::access_denied};
  OpenFile& open = handles_[*handle].emplace(OpenFile{});
  open.file.reset(stream);
  open.path = resolved.path;
  open.temporary = temporary;
  open.readable = open.writable = true;
  open.owner = owner;
  return FileResult{*handle, std::nullopt};
}

void DosFiles::switch_to(OpenFile& open, LastOperation next) {
  if (open.last != LastOperation::none && open.last != next) {
    std::fseek(open.file.get(), 0, SEEK_CUR);
  }
  open.last = next;
}

FileResult DosFiles::read(std::uint16_t handle, std::span<std::uint8_t> into) {
  // The console has no input for file reads here: it reads as an empty file.
  if (is_console(handle))
    return FileResult{0, std::nullopt};
  OpenFile* open = file(handle);
  if (open == nullptr)
    return FileResult{0, DosError::invalid_handle};
  if (!open->readable)
    return FileResult{0, DosError::access_denied};
  switch_to(*open, LastOperation::read);
  const std::size_t count = std::fread(into.data(), 1, into.size(), open->file.get());
  return FileResult{static_cast<std::uint16_t>(count), std::nullopt};
}

FileResult DosFiles::write(std::uint16_t handle, std::span<const std::uint8_t> from) {
  if (is_console(handle)) {
    if (output_) {
      output_(from);
    } else {
      std::fwrite(from.data(), 1, from.size(), stdout);
      std::fflush(stdout);
    }
    return FileResult{static_cast<std::uint16_t>(from.size()), std::nullopt};
  }
  OpenFile* open = file(handle);
  if (open == nullptr)
    return FileResult{0, DosError::invalid_handle};
  if (!open->writable)
    return FileResult{0, DosError::access_denied};
  switch_to(*open, LastOperation::write);
  std::size_t allowed = from.size();
  if (disk_space_)
    allowed = static_cast<std::size_t>(std::min<std::uint64_t>(allowed, *disk_space_));
  const std::size_t count = std::fwrite(from.data(), 1, allowed, open->file.get());
  if (disk_space_)
    *disk_space_ -= count;
  // A short write is how DOS reports a full disk: the count tells, the carry stays clear.
  if (count < from.size())
    open->write_failed = true;
  return FileResult{static_cast<std::uint16_t>(count), std::nullopt};
}

FileResult DosFiles::close(std::uint16_t handle) {
  if (is_console(handle))
    return FileResult{0, std::nullopt};
  OpenFile* open = file(handle);
  if (open == nullptr)
    return FileResult{0, DosError::invalid_handle};
  std::optional<DosError> failure;
  if (std::fflush(open->file.get()) != 0)
    open->write_failed = true;
  open->file.reset();
  if (!open->temporary.empty()) {
    std::error_code error;
    if (!open->write_failed)
      fs::rename(open->temporary, open->path, error);
    if (open->write_failed || error) {
      fs::remove(open->temporary, error);
      failure = DosError::access_denied;
    }
  }
  handles_[handle].reset();
  return FileResult{0, failure};
}

std::optional<DosError> DosFiles::seek(std::uint16_t handle, std::uint8_t origin,
                                       std::int32_t offset, std::uint32_t& position) {
  constexpr std::array<int, 3> whence = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin >= whence.size())
    return DosError::invalid_function;
  OpenFile* open = file(handle);
  if (open == nullptr)
    return DosError::invalid_handle;
  // DOS allows a position before the start only to fail the next transfer; none is kept here.
  if (std::fseek(open->file.get(), offset, whence[origin]) != 0)
    return DosError::invalid_function;
  open->last = LastOperation::none;
  position = static_cast<std::uint32_t>(std::ftell(open->file.get()));
  return std::nullopt;
}

void DosFiles::close_all_of(std::uint16_t owner) {
  for (std::uint16_t handle = first_file_handle; handle < handle_count; ++handle) {
    if (handles_[handle] && handles_[handle]->owner == owner)
      close(handle);
  }
}

}  // namespace huetrace::vpc
