// SPDX-License-Identifier: MIT
#include "host/sink/private/printer_sink_device.h"

#include "host/posix/write_without_sigpipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace huetrace::host {

OpenedSink DeviceSink::open(const std::string& path, const SinkBounds& bounds) {
  UniqueFd descriptor(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!descriptor) {
    return Unexpected("cannot open " + path + ": " +
                      (errno == ENXIO ? std::string("nothing reads it") : std::strerror(errno)));
  }
  return adopt(std::move(descriptor), path, bounds);
}

std::unique_ptr<HostPrinterSink> DeviceSink::adopt(UniqueFd descriptor, const std::string& name,
                                                   const SinkBounds& bounds) {
  return std::unique_ptr<HostPrinterSink>(new DeviceSink(std::move(descriptor), name, bounds));
}

DeviceSink::DeviceSink(UniqueFd descriptor, std::string name, const SinkBounds& bounds)
    : descriptor_(std::move(descriptor)), name_(std::move(name)), bounds_(bounds) {
  buffer_.reserve(buffer_bytes);
}

bool DeviceSink::take(std::uint8_t byte) {
  if (error_)
    return true;  // dropped: the error is the result
  if (buffer_.size() >= buffer_bytes) {
    write_ready();
    if (error_)
      return true;
    if (buffer_.size() >= buffer_bytes)
      return false;  // the output takes nothing now
  }
  if (buffer_.empty())
    waiting_since_ = Clock::now();
  buffer_.push_back(byte);
  return true;
}

void DeviceSink::record_error(std::string error) {
  if (!error_)
    error_ = std::move(error);
  buffer_.clear();
}

void DeviceSink::replace_error(std::string error) {
  error_ = std::move(error);
  buffer_.clear();
}

void DeviceSink::write_ready() {
  std::size_t sent = 0;
  while (sent < buffer_.size() && descriptor_) {
    const ssize_t written =
        write_without_sigpipe(descriptor_.get(), buffer_.data() + sent, buffer_.size() - sent);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
      waiting_since_ = Clock::now();
      continue;
    }
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      record_error(write_failure(errno));
      return;
    }
    break;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(sent));
}

std::string DeviceSink::write_failure(int error_number) const {
  return error_number == EPIPE ? name_ + " stopped reading the stream"
                               : "cannot write " + name_ + ": " + std::strerror(error_number);
}

void DeviceSink::close_output() {
  if (descriptor_ && ::close(descriptor_.release()) != 0)
    record_error("cannot write " + name_ + ": " + std::strerror(errno));
}

HostPrinterSink::Delivery DeviceSink::deliver_now(bool ending) {
  if (!error_)
    write_ready();
  if (!error_ && !buffer_.empty()) {
    if (Clock::now() - waiting_since_ < bounds_.stall)
      return Delivery::pending;
    record_error(name_ + " took nothing for " + seconds_text(bounds_.stall) + "; " +
                 std::to_string(buffer_.size()) + " bytes were not printed");
  }
  if (ending)
    close_output();
  return Delivery::complete;
}

}  // namespace huetrace::host
