// SPDX-License-Identifier: MIT
// A file that printouts are appended to, to be printed later: it holds whole jobs only. A job is
// what the sink takes up to the delivery that ends it (a flush, or the end of the output); one that
// fails on the way (a write error, a full disk), or is given up, is cut off the file again, which
// then ends where it ended before the job's first write.
//
// From its first write to its end a job holds the file's lock, which every Huetrace writer takes:
// jobs of several writers (htprint runs, a resident copy) follow one another whole, and a job cut
// off takes only its own bytes. While another job holds the file, this one waits, buffered, and
// says so; one kept waiting past the stall's bound fails. A record of the job in the state folder
// lets the next writer cut it off should this one die in the middle.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "host/sink/file_job_record.h"
#include "host/sink/private/printer_sink_stream.h"

namespace huetrace::host {

class AppendedFileSink final : public StreamSink {
 public:
  // `descriptor`: a regular file, opened for appending, and owned.
  AppendedFileSink(UniqueFd descriptor, std::string path, const SinkBounds& bounds);
  // A job not delivered yet is given up: what is buffered is dropped, what is written cut off.
  ~AppendedFileSink() override;

  // Writes the job so far; all of it on the file, it ends here. Pending while another job holds
  // the file.
  Delivery deliver_now(bool ending) override;
  std::string abandon_job() override;
  // The error, and what became of the job it cut short.
  std::optional<std::string> problem() const override;

 private:
  using Clock = std::chrono::steady_clock;

  bool ready_to_write() override;
  void record_error(std::string error) override;
  // Takes the file's lock without waiting, and cuts off what a dead writer left; false while
  // another job holds it (past the stall's bound, an error).
  bool take_file();
  // The job is over: its record goes, and the lock.
  void release_file();
  // Cuts the job under way off the file; says what the file holds now.
  std::string cut_job();
  // The file's length now; none when it cannot be had.
  std::optional<off_t> length() const;

  SinkBounds bounds_;
  FileJobRecord record_;
  bool job_written_ = false;        // the job under way holds the file, and may be on it in part
  std::optional<off_t> job_start_;  // the file's length before the job's first write
  std::optional<Clock::time_point> waiting_since_;  // for the file another job holds
  std::optional<std::string> cut_note_;
};

}  // namespace huetrace::host
