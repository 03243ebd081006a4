// SPDX-License-Identifier: MIT
#include "tests/host/sink/loopback_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace huetrace::testing {
namespace {

// How often the serving thread looks whether it is to stop.
constexpr int poll_ms = 20;

}  // namespace

LoopbackPrinter::LoopbackPrinter(Behaviour behaviour, Family family)
    : behaviour_(behaviour), family_(family) {
  const bool ipv6 = family == Family::ipv6;
  listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_storage address{};
  socklen_t size = 0;
  if (ipv6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    size = sizeof in6;
  } else {
    auto& in4 = reinterpret_cast<sockaddr_in&>(address);
    in4.sin_family = AF_INET;
    in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof in4;
  }
  // The shortest queue, filled below: a connection asked for then is never answered.
  const int backlog = behaviour == Behaviour::never_answers ? 0 : 8;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, backlog) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (listener_ >= 0)
      ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                     : reinterpret_cast<sockaddr_in&>(address).sin_port);
  if (behaviour == Behaviour::never_answers) {
    for (int filler = 0; filler < 2; ++filler) {
      const int queued = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(queued, reinterpret_cast<sockaddr*>(&address), size);
      queued_.push_back(queued);
    }
  }
  thread_ = std::thread([this] { serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
  stopping_ = true;
  if (thread_.joinable())
    thread_.join();
  for (const int queued : queued_)
    ::close(queued);
  if (listener_ >= 0)
    ::close(listener_);
}

std::string LoopbackPrinter::address() const {
  return (family_ == Family::ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
}

std::vector<std::uint8_t> LoopbackPrinter::received(std::size_t connections,
                                                    std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  ended_.wait_for(lock, patience, [&] { return connections_ended_ >= connections; });
  return received_;
}

void LoopbackPrinter::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (behaviour_ == Behaviour::never_answers || ::poll(&waiting, 1, poll_ms) <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
      continue;
    }
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
      continue;
    serve_connection(connection);
    ::close(connection);
    std::lock_guard lock(mutex_);
    ++connections_ended_;
    ended_.notify_all();
  }
}

void LoopbackPrinter::serve_connection(int connection) {
  std::uint8_t buffer[4096];
  std::size_t read_here = 0;
  while (!stopping_) {
    pollfd readable{connection, POLLIN, 0};
    if (behaviour_ == Behaviour::never_reads || ::poll(&readable, 1, poll_ms) <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
      continue;
    }
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count <= 0)
      return;  // the stream's end: closing here is the printer's answer
    {
      std::lock_guard lock(mutex_);
      received_.insert(received_.end(), buffer, buffer + count);
    }
    read_here += static_cast<std::size_t>(count);
    if (behaviour_ == Behaviour::resets && read_here >= bytes_before_reset) {
      const linger reset{1, 0};  // closing then sends a reset, not the end of the stream
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      return;
    }
  }
}

}  // namespace huetrace::testing
