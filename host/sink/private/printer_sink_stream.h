// SPDX-License-Identifier: MIT
// A sink over a file descriptor that takes every byte: files and standard output, whose writes
// do not wait on a printer.
#pragma once

#include <memory>
#include <string>

#include "host/posix/unique_fd.h"
#include "host/sink/printer_sink.h"

namespace huetrace::host {

class StreamSink : public HostPrinterSink {
 public:
  // Over a descriptor of its own, closed when the output ends; `name` says what it is in errors.
  StreamSink(UniqueFd descriptor, std::string name);
  // Over a descriptor that another owns (standard output, a replaced file's), left open.
  StreamSink(int borrowed, std::string name);
  ~StreamSink() override;

  bool take(std::uint8_t byte) override;
  // Writes out the buffer whole; ending, closes an owned descriptor. Pending while the output
  // cannot be written yet.
  Delivery deliver_now(bool ending) override;
  std::optional<std::string> problem() const override { return error_; }

 protected:
  // The first error is the one reported. A file that keeps whole jobs also cuts the failed one off.
  virtual void record_error(std::string error);
  // Before what is buffered is written: whether it can be now. A file that keeps whole jobs takes
  // the file for the job first, and notes where the job begins; while another printout holds it,
  // what is buffered waits (a byte past a full buffer is not taken), unless an error drops it.
  virtual bool ready_to_write() { return true; }
  // What is buffered is not written: the job it belongs to is given up.
  void drop_buffered() { buffered_ = 0; }
  // The descriptor, until an owned one is closed; then -1.
  int descriptor() const { return descriptor_; }
  // What the output is called in messages.
  const std::string& name() const { return name_; }

 private:
  static constexpr std::size_t buffer_bytes = 64 * 1024;

  // False while the output cannot be written yet: the buffer is kept.
  bool write_buffer();
  void close_descriptor();

  UniqueFd owned_;
  int descriptor_;
  std::string name_;
  std::unique_ptr<std::uint8_t[]> buffer_;  // `buffer_bytes` long
  std::size_t buffered_ = 0;
  std::optional<std::string> error_;
};

}  // namespace huetrace::host
