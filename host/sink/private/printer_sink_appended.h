// A file that printouts are appended to, to be printed later: it holds whole jobs only. A job is
// what the sink takes up to the delivery that ends it (a flush, or the end of the output); one that
// fails on the way (a write error, a full disk), or is given up, is cut off the file again, which
// then ends where it ended before the job's first write.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/sink/private/printer_sink_stream.h"

namespace huetrace::host {

class AppendedFileSink final : public StreamSink {
 public:
  // `descriptor`: a regular file, opened for appending, and owned.
  AppendedFileSink(UniqueFd descriptor, std::string path);
  // A job not delivered yet is given up: what is buffered is dropped, what is written cut off.
  ~AppendedFileSink() override;

  // Writes the job so far; all of it on the file, it ends here.
  Delivery deliver_now(bool ending) override;
  std::string abandon_job() override;
  // The error, and what became of the job it cut short.
  std::optional<std::string> problem() const override;

 private:
  void before_writing() override;
  void record_error(std::string error) override;
  // Cuts the job under way off the file; says what the file holds now.
  std::string cut_job();
  // The file's length now; none when it cannot be had.
  std::optional<off_t> length() const;

  bool job_written_ = false;        // the job under way has been written to, in part
  std::optional<off_t> job_start_;  // the file's length before the job's first write
  std::optional<std::string> cut_note_;
};

}  // namespace huetrace::host
