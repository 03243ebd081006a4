// File descriptors of the resident link and the one exchange a client makes on it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include "host/link/link_frame.h"

namespace huetrace::host {

// Owns a file descriptor; closes it when dropped.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other)
      reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Nothing listens on the socket: no file, or one that a process left behind when it died.
struct NobodyListening {};
using Exchange = std::variant<link::Message, NobodyListening, std::string>;

// Connects, sends `request`, and waits for the reply up to `timeout`; a reply that is not a
// well-formed message, a link closed early or a timeout is an error text.
Exchange exchange_message(const std::filesystem::path& socket, const link::Message& request,
                          std::chrono::milliseconds timeout);

}  // namespace huetrace::host
