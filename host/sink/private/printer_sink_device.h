// A printer device (/dev/usb/lp0, a FIFO, a serial line) written without blocking: while the
// device takes nothing and the buffer is full, a byte is not taken, so the BIOS reports a time-out
// and the engine offers it again, within its own bound.
#pragma once

#include <string>
#include <vector>

#include "host/sink/printer_sink.h"

namespace huetrace::host {

class DeviceSink : public HostPrinterSink {
 public:
  static OpenedSink open(const std::string& path);
  ~DeviceSink() override;

  bool take(std::uint8_t byte) override;
  // Waits for the device to take the rest, at most `drain_limit` without progress.
  Expected<Done> flush() override;
  // Flushes, then closes the device.
  Expected<Done> finish() override;

  static constexpr std::size_t buffer_bytes = 4096;
  static constexpr int drain_limit_ms = 30'000;

 private:
  DeviceSink(int descriptor, std::string path);
  // Writes what the device takes now; false on an error (recorded).
  bool write_ready();

  int descriptor_;
  std::string path_;
  std::vector<std::uint8_t> buffer_;
  std::optional<std::string> error_;
};

}  // namespace huetrace::host
