// SPDX-License-Identifier: MIT
// A printer device (/dev/usb/lp0, a FIFO, a serial line), a command's pipe or a printer's network
// connection, written without
// blocking: while the output takes nothing and the buffer is full, a byte is not taken, so the
// BIOS reports a time-out and the engine offers it again, within its own bound. Nothing here ever
// waits; a stall is measured from the last byte the output took, or from the first byte held
// when it had taken all before.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "host/posix/unique_fd.h"
#include "host/sink/printer_sink.h"

namespace huetrace::host {

class DeviceSink : public HostPrinterSink {
 public:
  static OpenedSink open(const std::string& path, const SinkBounds& bounds);
  // Over `descriptor`, already open without blocking; `name` says what it is in errors.
  static std::unique_ptr<HostPrinterSink> adopt(UniqueFd descriptor, const std::string& name,
                                                const SinkBounds& bounds);

  bool take(std::uint8_t byte) override;
  // Writes what the output takes now; ending, and all of it written, closes the output. A stall
  // past its bound drops the rest with an error.
  Delivery deliver_now(bool ending) override;
  std::optional<std::string> problem() const override { return error_; }

  static constexpr std::size_t buffer_bytes = 4096;

 protected:
  using Clock = std::chrono::steady_clock;
  // `descriptor` is non-blocking and owned, or none while the output is not open yet (bytes are
  // held until it is); `name` says what it is in errors.
  DeviceSink(UniqueFd descriptor, std::string name, const SinkBounds& bounds);
  // The output, open now (non-blocking), takes the place of none.
  void attach_output(UniqueFd descriptor) { descriptor_ = std::move(descriptor); }
  int output() const { return descriptor_.get(); }
  // The first error is the result, unless one replaces it. Either drops what is buffered.
  void record_error(std::string error);
  void replace_error(std::string error);
  // What a write that failed with `error_number` says.
  virtual std::string write_failure(int error_number) const;
  const std::string& name() const { return name_; }
  const SinkBounds& bounds() const { return bounds_; }

 private:
  // Writes what the output takes now; an error is recorded.
  void write_ready();
  void close_output();

  UniqueFd descriptor_;
  std::string name_;
  SinkBounds bounds_;
  std::vector<std::uint8_t> buffer_;
  Clock::time_point waiting_since_;  // bytes are held, and the output has taken none since
  std::optional<std::string> error_;
};

}  // namespace huetrace::host
