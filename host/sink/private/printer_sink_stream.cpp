// SPDX-License-Identifier: MIT
#include "host/sink/private/printer_sink_stream.h"

#include "host/posix/write_without_sigpipe.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace huetrace::host {

StreamSink::StreamSink(UniqueFd descriptor, std::string name)
    : StreamSink(descriptor.get(), std::move(name)) {
  owned_ = std::move(descriptor);
}

StreamSink::StreamSink(int borrowed, std::string name)
    : descriptor_(borrowed),
      name_(std::move(name)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(buffer_bytes)) {}

StreamSink::~StreamSink() {
  write_buffer();
  close_descriptor();
}

bool StreamSink::take(std::uint8_t byte) {
  if (error_)
    return true;
  if (buffered_ == buffer_bytes && !write_buffer())
    return false;
  buffer_[buffered_++] = byte;
  if (buffered_ == buffer_bytes)
    write_buffer();
  return true;
}

HostPrinterSink::Delivery StreamSink::deliver_now(bool ending) {
  if (!write_buffer())
    return Delivery::pending;
  if (ending)
    close_descriptor();
  return Delivery::complete;
}

void StreamSink::record_error(std::string error) {
  if (!error_)
    error_ = std::move(error);
}

bool StreamSink::write_buffer() {
  if (!error_ && buffered_ > 0 && !ready_to_write() && !error_)
    return false;
  std::size_t sent = 0;
  while (!error_ && sent < buffered_) {
    const ssize_t written = write_without_sigpipe(descriptor_, &buffer_[sent], buffered_ - sent);
    if (written >= 0) {
      sent += static_cast<std::size_t>(written);
    } else if (errno != EINTR) {
      record_error(errno == EPIPE ? name_ + " stopped reading the stream"
                                  : "cannot write " + name_ + ": " + std::strerror(errno));
    }
  }
  buffered_ = 0;
  return true;
}

void StreamSink::close_descriptor() {
  if (!owned_)
    return;
  descriptor_ = -1;
  if (::close(owned_.release()) != 0)
    record_error("cannot write " + name_ + ": " + std::strerror(errno));
}

}  // namespace huetrace::host
