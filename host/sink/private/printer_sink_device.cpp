#include "host/sink/private/printer_sink_device.h"

#include "host/sink/private/printer_sink_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace huetrace::host {

OpenedSink DeviceSink::open(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return "cannot open " + path + ": " +
           (errno == ENXIO ? std::string("nothing reads it") : std::strerror(errno));
  }
  return std::unique_ptr<HostPrinterSink>(new DeviceSink(descriptor, path));
}

DeviceSink::DeviceSink(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {
  buffer_.reserve(buffer_bytes);
}

DeviceSink::~DeviceSink() {
  if (descriptor_ >= 0)
    ::close(descriptor_);
}

bool DeviceSink::take(std::uint8_t byte) {
  if (error_)
    return true;  // dropped: finish() reports the error
  if (buffer_.size() >= buffer_bytes) {
    write_ready();
    if (error_)
      return true;
    if (buffer_.size() >= buffer_bytes)
      return false;  // the device takes nothing now
  }
  buffer_.push_back(byte);
  return true;
}

bool DeviceSink::write_ready() {
  std::size_t sent = 0;
  while (sent < buffer_.size()) {
    const ssize_t written =
        write_without_sigpipe(descriptor_, buffer_.data() + sent, buffer_.size() - sent);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error_ = "cannot write " + path_ + ": " + std::strerror(errno);
    }
    break;
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(sent));
  return !error_;
}

Expected<Done> DeviceSink::flush() {
  while (!error_ && !buffer_.empty()) {
    const std::size_t before = buffer_.size();
    if (!write_ready() || buffer_.size() < before)
      continue;
    pollfd ready{descriptor_, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, drain_limit_ms);
    if (polled == 0) {
      error_ = path_ + " took nothing for " + std::to_string(drain_limit_ms / 1000) + " seconds; " +
               std::to_string(buffer_.size()) + " bytes were not printed";
    } else if (polled < 0 && errno != EINTR) {
      error_ = "cannot write " + path_ + ": " + std::strerror(errno);
    } else if (polled > 0 && (ready.revents & (POLLERR | POLLHUP)) != 0) {
      write_ready();  // gives the device's own error
      if (!error_)
        error_ = path_ + " closed before it took the whole stream";
    }
  }
  return done_unless(error_);
}

Expected<Done> DeviceSink::finish() {
  flush();
  if (descriptor_ >= 0 && ::close(descriptor_) != 0 && !error_) {
    error_ = "cannot write " + path_ + ": " + std::strerror(errno);
  }
  descriptor_ = -1;
  return done_unless(error_);
}

}  // namespace huetrace::host
