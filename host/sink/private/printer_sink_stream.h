// A sink over a file descriptor that takes every byte: files, standard output, a command's pipe.
#pragma once

#include <string>
#include <vector>

#include "host/sink/printer_sink.h"

namespace huetrace::host {

class StreamSink : public HostPrinterSink {
 public:
  // `owned`: the descriptor is closed by finish(). `name` says what it is in errors.
  StreamSink(int descriptor, bool owned, std::string name);
  ~StreamSink() override;

  bool take(std::uint8_t byte) override;
  // Writes out the buffer, waiting as the descriptor needs.
  Expected<Done> flush() override;
  Expected<Done> finish() override;

 protected:
  // Closes the descriptor once (when owned).
  void close_descriptor();
  const std::optional<std::string>& error() const { return error_; }

 private:
  static constexpr std::size_t buffer_bytes = 64 * 1024;

  int descriptor_;
  bool owned_;
  std::string name_;
  std::vector<std::uint8_t> buffer_;
  std::optional<std::string> error_;
};

}  // namespace huetrace::host
