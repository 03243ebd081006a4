// SPDX-License-Identifier: MIT
// A printout appended to a file is recorded while it is written: the file, and its length before
// the job's first byte, in the state folder's jobs/ (one record per file, named by its device and
// inode). The record is on the disk before the job's first byte is, and goes once the job is on the
// disk whole, or cut off again; a writer that dies in the middle (killed, crashed, the power gone)
// leaves it behind. Whoever takes the file next cuts it back to that length before anything else
// is appended: the next job to the file, or the next resident copy as it starts.
//
// Records are read and written only by a process that holds the file's lock (flock), which every
// Huetrace writer takes for a job's whole length: a record found under the lock is a dead writer's.
// A job's record is made and removed without allocating: the resident copy's dumps allocate
// nothing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace huetrace::host {

class FileJobRecord {
 public:
  // The record of the file open at `descriptor`, to be found in `folder`; `path` names the file
  // in messages and in the record. No record is kept when `folder` is empty.
  FileJobRecord(int descriptor, const std::string& path,
                std::filesystem::path folder = default_folder());

  // The state folder's jobs/, or empty when there is no state folder.
  static std::filesystem::path default_folder();

  // With the file locked: cuts off the unfinished job a dead writer left, and drops its record.
  // Says what was cut, when anything was.
  std::optional<std::string> cut_unfinished() const;
  // With the file locked: records that a job starts at `start`. Why not, if it could not be.
  std::optional<std::string> begin(off_t start) const;
  // The job is over (on the disk whole, or cut off): the record goes.
  void end() const;

 private:
  int descriptor_;
  std::string path_;
  std::string contents_after_start_;  // "\nPATH\n", the file's absolute path
  std::filesystem::path folder_;
  std::filesystem::path record_;   // empty: none is kept
  std::filesystem::path written_;  // the record until it is complete
};

// For the next resident copy as it starts: cuts back every file that a recorded job was left
// unfinished on (a file that a writer holds now is left to it). One line for each record dealt
// with, saying what became of the file.
std::vector<std::string> cut_unfinished_jobs(
    const std::filesystem::path& folder = FileJobRecord::default_folder());

}  // namespace huetrace::host
