// SPDX-License-Identifier: MIT
// A network printer of the tests' own on the loopback interface: it listens on a free port of
// 127.0.0.1 or ::1 and serves one connection after another on a thread of its own, each the way
// it was told to, until it is destroyed. Every wait in it is bounded.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace huetrace::testing {

class LoopbackPrinter {
 public:
  enum class Behaviour {
    prints,         // reads to the end of the stream, then closes its side
    resets,         // reads a few kilobytes, then resets the connection
    never_reads,    // keeps the connection open and reads nothing
    never_answers,  // listens with a full queue, so a connection is never made
  };
  enum class Family { ipv4, ipv6 };

  explicit LoopbackPrinter(Behaviour behaviour, Family family = Family::ipv4);
  ~LoopbackPrinter();
  LoopbackPrinter(const LoopbackPrinter&) = delete;
  LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

  // Whether it listens; a machine without IPv6 on its loopback interface has no ::1.
  bool listening() const { return listener_ >= 0; }
  std::uint16_t port() const { return port_; }
  // As a socket: sink names it: "127.0.0.1:PORT" or "[::1]:PORT".
  std::string address() const;
  // The bytes of every connection so far, once `connections` of them have ended (or `patience`
  // has passed).
  std::vector<std::uint8_t> received(std::size_t connections = 1,
                                     std::chrono::milliseconds patience = std::chrono::seconds(20));

  // Bytes a resetting printer reads before it resets.
  static constexpr std::size_t bytes_before_reset = 1024;

 private:
  void serve();
  void serve_connection(int connection);

  Behaviour behaviour_;
  Family family_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<std::uint8_t> received_;
  std::size_t connections_ended_ = 0;
  std::vector<int> queued_;  // the connections that fill the queue of a printer that never answers
  std::thread thread_;
};

}  // namespace huetrace::testing
