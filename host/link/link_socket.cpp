// SPDX-License-Identifier: MIT
#include "host/link/link_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace huetrace::host {

namespace {

using Clock = std::chrono::steady_clock;

// How long a refused or broken connection is tried again, and the pause between tries.
constexpr auto retry_time = std::chrono::milliseconds(250);
constexpr auto retry_pause = std::chrono::milliseconds(10);

int milliseconds_left(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Waits for `events` on `fd` until the deadline; false when it passed.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, milliseconds_left(deadline));
    if (ready > 0)
      return true;
    if (ready == 0 || errno != EINTR)
      return false;
  }
}

// One connection's exchange. A connection refused, reset or closed before the answer is worth
// another try: a copy starting up, or one whose places were all taken a moment ago.
struct Broken {
  std::string reason;
  bool refused = false;  // nobody took the connection at all
};
using Attempt = std::variant<link::Message, NobodyListening, std::string, Broken>;

Attempt attempt_exchange(const std::filesystem::path& socket, const link::Message& request,
                         Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket.native().size() >= sizeof(address.sun_path))
    return socket.string() + ": the socket's name is too long";
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size());

  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd)
    return std::string("cannot make a socket: ") + std::strerror(errno);
  // A listener whose queue is full answers EAGAIN: try again until the deadline.
  while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == ENOENT)
      return NobodyListening{};
    if (errno == ECONNREFUSED)
      return Broken{"", true};
    if (errno != EAGAIN && errno != EINTR)
      return socket.string() + ": cannot connect: " + std::strerror(errno);
    if (Clock::now() >= deadline)
      return socket.string() + ": the resident copy takes no connections";
    ::usleep(1000);
  }

  link::FrameBuffer frame{};
  const std::size_t length = link::encode_frame(request, frame);
  for (std::size_t sent = 0; sent < length;) {
    if (!wait_for(fd.get(), POLLOUT, deadline))
      return socket.string() + ": the resident copy does not take the request";
    const ssize_t wrote = ::send(fd.get(), frame.data() + sent, length - sent, MSG_NOSIGNAL);
    if (wrote < 0 && (errno == EPIPE || errno == ECONNRESET))
      return Broken{socket.string() + ": the link broke: " + std::strerror(errno)};
    if (wrote < 0 && errno != EAGAIN && errno != EINTR)
      return socket.string() + ": the link broke: " + std::strerror(errno);
    if (wrote > 0)
      sent += static_cast<std::size_t>(wrote);
  }

  link::FrameBuffer reply{};
  std::size_t received = 0;
  for (;;) {
    if (!wait_for(fd.get(), POLLIN, deadline))
      return socket.string() + ": the resident copy did not answer in time";
    const ssize_t got = ::recv(fd.get(), reply.data() + received, reply.size() - received, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
      continue;
    if (got < 0 && errno == ECONNRESET)
      return Broken{socket.string() + ": the link broke: " + std::strerror(errno)};
    if (got < 0)
      return socket.string() + ": the link broke: " + std::strerror(errno);
    if (got == 0)
      return Broken{socket.string() + ": the resident copy closed the link without an answer"};
    received += static_cast<std::size_t>(got);
    const auto decoded = link::decode_frame({reply.data(), received});
    if (const auto* error = std::get_if<link::FrameError>(&decoded))
      return socket.string() + ": the resident copy answered " +
             std::string(link::frame_error_text(*error));
    if (const auto* done = std::get_if<link::Decoded>(&decoded))
      return done->message;
  }
}

}  // namespace

Exchange exchange_message(const std::filesystem::path& socket, const link::Message& request,
                          std::chrono::milliseconds timeout) {
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  for (;;) {
    Attempt outcome = attempt_exchange(socket, request, deadline);
    if (auto* reply = std::get_if<link::Message>(&outcome))
      return std::move(*reply);
    if (std::holds_alternative<NobodyListening>(outcome))
      return NobodyListening{};
    if (auto* error = std::get_if<std::string>(&outcome))
      return std::move(*error);
    const Broken& broken = std::get<Broken>(outcome);
    const auto now = Clock::now();
    if (now - start >= retry_time || now >= deadline) {
      // A socket that refuses every connection is one left behind by a copy that died.
      if (broken.refused)
        return NobodyListening{};
      return broken.reason;
    }
    std::this_thread::sleep_for(retry_pause);
  }
}

}  // namespace huetrace::host
