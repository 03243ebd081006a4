// SPDX-License-Identifier: MIT
#include "host/sink/private/printer_sink_socket.h"

#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace huetrace::host {
namespace {

std::string printer_at(const SocketAddress& address) {
  return "the printer at " + address.text();
}

}  // namespace

OpenedSink SocketSink::open(const SocketAddress& address, const SinkBounds& bounds) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int failed = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
  if (failed != 0) {
    return Unexpected("cannot find the printer host '" + address.host + "': " +
                      (failed == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(failed)));
  }
  std::vector<Endpoint> endpoints;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    Endpoint endpoint;
    std::memcpy(&endpoint.address, entry->ai_addr, entry->ai_addrlen);
    endpoint.size = entry->ai_addrlen;
    endpoints.push_back(endpoint);
  }
  ::freeaddrinfo(found);
  return std::unique_ptr<HostPrinterSink>(
      new SocketSink(std::move(endpoints), printer_at(address), bounds));
}

SocketSink::SocketSink(std::vector<Endpoint> endpoints, const std::string& address,
                       const SinkBounds& bounds)
    : DeviceSink(UniqueFd(), address, bounds),
      endpoints_(std::move(endpoints)),
      connect_started_(Clock::now()) {
  advance_connection();
}

bool SocketSink::take(std::uint8_t byte) {
  if (!connected_ && !problem())
    advance_connection();
  return DeviceSink::take(byte);
}

void SocketSink::advance_connection() {
  while (!connected_ && !problem()) {
    if (!connecting_) {
      if (next_endpoint_ == endpoints_.size()) {
        record_error("cannot connect to " + name() + ": " + last_failure_);
        return;
      }
      const Endpoint& endpoint = endpoints_[next_endpoint_++];
      connecting_.reset(
          ::socket(endpoint.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      if (!connecting_) {
        last_failure_ = std::strerror(errno);
        continue;
      }
      if (::connect(connecting_.get(), reinterpret_cast<const sockaddr*>(&endpoint.address),
                    endpoint.size) != 0 &&
          errno != EINPROGRESS) {
        last_failure_ = std::strerror(errno);
        connecting_.reset();
        continue;
      }
    }
    pollfd attempt{connecting_.get(), POLLOUT, 0};
    if (::poll(&attempt, 1, 0) == 0) {
      if (Clock::now() - connect_started_ >= bounds().connect)
        record_error(name() + " did not answer within " + seconds_text(bounds().connect));
      return;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(connecting_.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
      error = errno;
    if (error == 0) {
      attach_output(std::move(connecting_));
      connected_ = true;
      return;
    }
    last_failure_ = std::strerror(error);
    connecting_.reset();
  }
}

HostPrinterSink::Delivery SocketSink::deliver_now(bool ending) {
  if (!connected_ && !problem())
    advance_connection();
  if (!connected_ && !problem())
    return Delivery::pending;
  if (!problem() && !sending_shut_ && printer_closed() && !problem())
    record_error(name() + " closed the connection before the stream's end");
  if (problem() || !ending)
    return DeviceSink::deliver_now(ending);
  if (!sending_shut_) {
    if (DeviceSink::deliver_now(false) == Delivery::pending)
      return Delivery::pending;
    if (!problem())
      shut_sending();
  }
  if (!problem() && await_printer_close() == Delivery::pending)
    return Delivery::pending;
  return DeviceSink::deliver_now(true);
}

void SocketSink::shut_sending() {
  if (::shutdown(output(), SHUT_WR) != 0)
    record_error(write_failure(errno));
  sending_shut_ = true;
  printer_progress_ = Clock::now();
}

HostPrinterSink::Delivery SocketSink::await_printer_close() {
  if (printer_closed() || problem())
    return Delivery::complete;
  int unacknowledged = 0;
  if (::ioctl(output(), SIOCOUTQ, &unacknowledged) != 0)
    unacknowledged = 0;
  const auto now = Clock::now();
  if (unacknowledged != unacknowledged_) {
    unacknowledged_ = unacknowledged;
    printer_progress_ = now;
  }
  if (now - printer_progress_ < bounds().stall)
    return Delivery::pending;
  const std::string waited = seconds_text(bounds().stall);
  if (unacknowledged > 0) {
    record_error(name() + " took nothing for " + waited + "; " + std::to_string(unacknowledged) +
                 " bytes were not printed");
  } else {
    record_error(name() + " took the whole stream but did not close the connection within " +
                 waited + ": it may not have printed all of it");
  }
  return Delivery::complete;
}

bool SocketSink::printer_closed() {
  // A few reads a step, so that a printer that talks on and on cannot hold the step up.
  constexpr int reads_per_step = 16;
  std::uint8_t sent_back[512];
  for (int read = 0; read < reads_per_step; ++read) {
    const ssize_t received = ::recv(output(), sent_back, sizeof sent_back, MSG_DONTWAIT);
    if (received > 0)
      continue;
    if (received == 0)
      return true;
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      record_error(write_failure(errno));
    return false;
  }
  return false;
}

std::string SocketSink::write_failure(int error_number) const {
  if (error_number == ECONNRESET || error_number == EPIPE) {
    return name() + " ended the connection before the stream's end (" +
           std::strerror(error_number) + ")";
  }
  return "cannot send to " + name() + ": " + std::strerror(error_number);
}

}  // namespace huetrace::host
