// SPDX-License-Identifier: MIT
// The resident copy's end of the link: a listening Unix socket and the connections of callers,
// served without waiting, so the machine's clock and dumps go on whatever a caller does.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "host/expected/expected.h"
#include "host/link/link_frame.h"
#include "host/link/link_socket.h"

namespace huetrace::host {

// What the link asks of the resident machine.
class LinkMachine {
 public:
  // Keyboard bytes counted since the machine started: those it took, or those it fed.
  using KeyCount = std::uint64_t;

  virtual ~LinkMachine() = default;
  virtual link::ServiceReply call(const link::ServiceCall& call) = 0;
  // Takes the bytes, to be fed after every byte taken before them; gives the count of bytes fed
  // that their last one makes, or nothing when they cannot be taken now (busy).
  virtual std::optional<KeyCount> take_keys(const link::KeyBytes& keys) = 0;
  // How many bytes have been put into the keyboard controller so far, or dropped in their turn.
  virtual KeyCount keys_fed() const = 0;
  // The sender of the bytes whose count is `fed_at` has gone: those of them not fed yet are
  // dropped, and the bytes behind them come as soon as they would have come without them.
  virtual void drop_keys(KeyCount fed_at) = 0;
  // How the machine is; the server gives the process id.
  virtual link::Status status() = 0;
  // Asked to end, after the caller was answered.
  virtual void stop() = 0;
};

// Whether the process at the other end of a connected Unix socket runs as this process's user.
bool peer_is_owner(int fd);

class LinkServer {
 public:
  using Clock = std::chrono::steady_clock;
  // Callers served at once; more wait in the listening queue, in the order they came, until a
  // place is free.
  static constexpr std::size_t max_connections = 64;
  // From the moment it is taken in, a caller has this long to send the first byte of its request,
  // and this long to send all of it: one that holds a place idle, or half a message, loses it.
  static constexpr std::chrono::milliseconds first_byte_time{200};
  static constexpr std::chrono::milliseconds request_time{1000};
  static constexpr std::size_t max_poll_fds = 1 + max_connections;
  // A key request keeps its place until its bytes are fed, without a time limit of its own (the
  // machine's feed is bounded); at most this many at once, so that places are left for others:
  // one more is answered busy. A sender that hangs up first has its bytes not fed yet dropped.
  static constexpr std::size_t max_key_senders = max_connections / 2;

  // Takes the name `socket`. A socket there that nobody answers on (left by a process that died)
  // is replaced; one that answers means another resident copy, an error, as is any other file.
  static Expected<LinkServer> claim(const std::filesystem::path& socket);
  // Starts taking callers; the process that does this is the one callers see as the peer.
  Expected<Done> listen();
  // Both, in one process.
  static Expected<LinkServer> open(const std::filesystem::path& socket);

  LinkServer(LinkServer&&) noexcept = default;
  LinkServer& operator=(LinkServer&&) noexcept = default;

  // The descriptors to wait on, and when the first caller's time runs out.
  std::span<pollfd> poll_set();
  std::optional<Clock::time_point> next_deadline() const;
  // Accepts, reads and answers what `poll_set` showed ready, and the key requests whose bytes
  // are fed, without waiting; drops callers that break the rules or whose time ran out.
  void serve(LinkMachine& machine);
  // The same after a poll of its own that does not wait: for safe points inside a dump.
  void serve_now(LinkMachine& machine);

  // Removes the socket file if it is still the one this server made.
  void remove_socket() const;

 private:
  struct Connection {
    UniqueFd fd;
    Clock::time_point taken_in{};
    link::RequestBuffer buffer{};
    std::size_t received = 0;
    // A key request's, taken: the count of bytes fed at which it is answered.
    std::optional<LinkMachine::KeyCount> fed_at;
  };

  LinkServer(UniqueFd listener, std::filesystem::path socket, dev_t device, ino_t inode);
  void accept_callers();
  static Clock::time_point deadline_of(const Connection& connection);
  void read_request(Connection& connection, LinkMachine& machine);
  void take_keys(Connection& connection, const link::KeyBytes& keys, LinkMachine& machine);
  void answer_fed_keys(const LinkMachine& machine);
  static void answer(Connection& connection, const link::Message& reply);

  UniqueFd listener_;
  std::filesystem::path socket_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::array<Connection, max_connections> connections_;
  std::array<pollfd, max_poll_fds> poll_fds_{};
  std::array<std::size_t, max_poll_fds>
      poll_owner_{};  // connection index per entry after the first
  std::size_t poll_count_ = 0;
  bool serving_ = false;
};

}  // namespace huetrace::host
