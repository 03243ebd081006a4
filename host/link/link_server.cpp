// SPDX-License-Identifier: MIT
#include "host/link/link_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace huetrace::host {

namespace {

// Callers beyond the served ones wait here: a burst of hundreds is queued, not refused.
constexpr int listen_backlog = SOMAXCONN;
constexpr mode_t owner_only = 0600;

sockaddr_un address_of(const std::filesystem::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket.c_str(),
              std::min(socket.native().size(), sizeof(address.sun_path) - 1));
  return address;
}

std::string system_error(const std::filesystem::path& socket, const char* what) {
  return socket.string() + ": " + what + ": " + std::strerror(errno);
}

// What a socket file that is already there means: answers, or left behind.
enum class Occupant { live, stale, not_a_socket };

Occupant occupant_of(const std::filesystem::path& socket) {
  struct stat status {};
  if (::lstat(socket.c_str(), &status) != 0)
    return Occupant::stale;  // gone meanwhile
  if (!S_ISSOCK(status.st_mode))
    return Occupant::not_a_socket;
  const UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const sockaddr_un address = address_of(socket);
  if (::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      errno == EAGAIN) {
    return Occupant::live;
  }
  return errno == ECONNREFUSED || errno == ENOENT ? Occupant::stale : Occupant::live;
}

}  // namespace

bool peer_is_owner(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

LinkServer::LinkServer(UniqueFd listener, std::filesystem::path socket, dev_t device, ino_t inode)
    : listener_(std::move(listener)), socket_(std::move(socket)), device_(device), inode_(inode) {}

Expected<LinkServer> LinkServer::claim(const std::filesystem::path& socket) {
  if (socket.native().size() >= sizeof(sockaddr_un::sun_path))
    return Unexpected(socket.string() + ": the socket's name is too long for a Unix socket");
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listener)
    return Unexpected(system_error(socket, "cannot make a socket"));
  const sockaddr_un address = address_of(socket);
  const auto bind_it = [&] {
    return ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  };
  if (bind_it() != 0) {
    if (errno != EADDRINUSE)
      return Unexpected(system_error(socket, "cannot take the socket's name"));
    switch (occupant_of(socket)) {
      case Occupant::live:
        return Unexpected(socket.string() + ": a resident copy already listens there");
      case Occupant::not_a_socket:
        return Unexpected(socket.string() +
                          ": something other than a socket has the socket's name");
      case Occupant::stale:
        ::unlink(socket.c_str());
        if (bind_it() != 0)
          return Unexpected(system_error(socket, "cannot take the socket's name"));
        break;
    }
  }
  struct stat status {};
  if (::chmod(socket.c_str(), owner_only) != 0 || ::stat(socket.c_str(), &status) != 0) {
    const std::string error = system_error(socket, "cannot make the socket private");
    ::unlink(socket.c_str());
    return Unexpected(error);
  }
  return LinkServer(std::move(listener), socket, status.st_dev, status.st_ino);
}

Expected<Done> LinkServer::listen() {
  if (::listen(listener_.get(), listen_backlog) != 0)
    return Unexpected(system_error(socket_, "cannot listen"));
  return Done{};
}

Expected<LinkServer> LinkServer::open(const std::filesystem::path& socket) {
  auto claimed = claim(socket);
  if (claimed) {
    const auto listening = claimed->listen();
    if (!listening) {
      claimed->remove_socket();
      return Unexpected(listening.error());
    }
  }
  return claimed;
}

void LinkServer::remove_socket() const {
  struct stat status {};
  if (::lstat(socket_.c_str(), &status) == 0 && status.st_dev == device_ &&
      status.st_ino == inode_) {
    ::unlink(socket_.c_str());
  }
}

std::span<pollfd> LinkServer::poll_set() {
  poll_count_ = 0;
  // With every place taken the listener is not watched: the queue waits for a free place.
  const bool place_free = std::any_of(connections_.begin(), connections_.end(),
                                      [](const Connection& connection) { return !connection.fd; });
  poll_fds_[poll_count_++] = pollfd{place_free ? listener_.get() : -1, POLLIN, 0};
  for (std::size_t i = 0; i < connections_.size(); ++i) {
    if (!connections_[i].fd)
      continue;
    poll_owner_[poll_count_] = i;
    poll_fds_[poll_count_++] = pollfd{connections_[i].fd.get(), POLLIN, 0};
  }
  return {poll_fds_.data(), poll_count_};
}

LinkServer::Clock::time_point LinkServer::deadline_of(const Connection& connection) {
  return connection.taken_in + (connection.received == 0 ? first_byte_time : request_time);
}

std::optional<LinkServer::Clock::time_point> LinkServer::next_deadline() const {
  std::optional<Clock::time_point> first;
  for (const Connection& connection : connections_) {
    if (connection.fd && !connection.fed_at && (!first || deadline_of(connection) < *first))
      first = deadline_of(connection);
  }
  return first;
}

void LinkServer::serve(LinkMachine& machine) {
  // A call into the machine may reach a safe point that serves the link again: not while this
  // pass holds the poll set.
  if (serving_)
    return;
  serving_ = true;
  for (std::size_t i = 1; i < poll_count_; ++i) {
    Connection& connection = connections_[poll_owner_[i]];
    if (poll_fds_[i].revents != 0 && connection.fd)
      read_request(connection, machine);
  }
  const auto now = Clock::now();
  for (Connection& connection : connections_) {
    if (connection.fd && !connection.fed_at && deadline_of(connection) <= now)
      connection.fd.reset();
  }
  answer_fed_keys(machine);
  // Places freed in this pass are filled from the queue at once.
  if (poll_count_ > 0)
    accept_callers();
  poll_count_ = 0;
  serving_ = false;
}

void LinkServer::serve_now(LinkMachine& machine) {
  if (serving_)
    return;
  const std::span<pollfd> set = poll_set();
  if (::poll(set.data(), set.size(), 0) < 0) {
    poll_count_ = 0;
    return;
  }
  serve(machine);
}

void LinkServer::accept_callers() {
  for (;;) {
    auto free_place = std::find_if(connections_.begin(), connections_.end(),
                                   [](const Connection& connection) { return !connection.fd; });
    if (free_place == connections_.end())
      return;  // the rest wait in the queue
    UniqueFd caller(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!caller)
      return;  // none left (or a caller that gave up in between)
    if (!peer_is_owner(caller.get()))
      continue;  // another user's process: closed without a word
    free_place->fd = std::move(caller);
    free_place->taken_in = Clock::now();
    free_place->received = 0;
    free_place->fed_at.reset();
  }
}

void LinkServer::read_request(Connection& connection, LinkMachine& machine) {
  if (connection.fed_at) {
    // A caller that waits for its keys sends nothing more: it hung up, or broke the rules.
    std::uint8_t byte = 0;
    const ssize_t got = ::recv(connection.fd.get(), &byte, 1, 0);
    if (got >= 0 || (errno != EAGAIN && errno != EINTR)) {
      machine.drop_keys(*connection.fed_at);  // nobody waits for them
      connection.fd.reset();
    }
    return;
  }
  const ssize_t got = ::recv(connection.fd.get(), connection.buffer.data() + connection.received,
                             connection.buffer.size() - connection.received, 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR))
    return;
  if (got <= 0) {
    connection.fd.reset();
    return;
  }
  connection.received += static_cast<std::size_t>(got);
  const auto decoded = link::decode_frame({connection.buffer.data(), connection.received});
  if (std::holds_alternative<link::NeedMore>(decoded))
    return;
  const auto* request = std::get_if<link::Decoded>(&decoded);
  if (request == nullptr) {
    connection.fd.reset();
    return;
  }
  if (const auto* call = std::get_if<link::ServiceCall>(&request->message)) {
    answer(connection, machine.call(*call));
  } else if (const auto* keys = std::get_if<link::KeyBytes>(&request->message)) {
    take_keys(connection, *keys, machine);
  } else if (std::holds_alternative<link::StatusRequest>(request->message)) {
    link::Status status = machine.status();
    status.pid = static_cast<std::uint32_t>(::getpid());
    answer(connection, status);
  } else if (std::holds_alternative<link::StopRequest>(request->message)) {
    answer(connection, link::StopReply{static_cast<std::uint32_t>(::getpid())});
    machine.stop();
  } else {
    connection.fd.reset();  // a reply is no request
  }
}

void LinkServer::take_keys(Connection& connection, const link::KeyBytes& keys,
                           LinkMachine& machine) {
  const auto senders =
      std::count_if(connections_.begin(), connections_.end(),
                    [](const Connection& other) { return other.fd && other.fed_at; });
  const auto taken =
      static_cast<std::size_t>(senders) < max_key_senders ? machine.take_keys(keys) : std::nullopt;
  if (taken)
    connection.fed_at = *taken;
  else
    answer(connection, link::KeyReply{link::KeyStatus::busy});
}

void LinkServer::answer_fed_keys(const LinkMachine& machine) {
  const LinkMachine::KeyCount fed = machine.keys_fed();
  for (Connection& connection : connections_) {
    if (connection.fd && connection.fed_at && *connection.fed_at <= fed)
      answer(connection, link::KeyReply{link::KeyStatus::fed});
  }
}

void LinkServer::answer(Connection& connection, const link::Message& reply) {
  link::FrameBuffer frame{};
  const std::size_t length = link::encode_frame(reply, frame);
  // A fresh socket's buffer holds a reply whole; a caller that cannot take it is dropped.
  ::send(connection.fd.get(), frame.data(), length, MSG_NOSIGNAL | MSG_DONTWAIT);
  connection.fd.reset();
}

}  // namespace huetrace::host
