// SPDX-License-Identifier: MIT
// The caller's end of the link, and the int 16h of a client's virtual PC that uses it: the three
// service calls reach the resident copy in its own process; with none listening, int 16h behaves
// as the BIOS alone would, so `identify` finds nothing resident.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "host/link/link_frame.h"
#include "host/link/link_install_lock.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

class LinkClient {
 public:
  static constexpr std::chrono::milliseconds answer_time{5000};
  // How long an installer waits for another one that is still installing.
  static constexpr std::chrono::milliseconds installer_patience{30000};

  // With an install lock (an installer), a call that nobody answers takes the lock, which first
  // waits for any install under way, and then asks once more.
  explicit LinkClient(std::filesystem::path socket, InstallLock* install_lock = nullptr)
      : socket_(std::move(socket)), install_lock_(install_lock) {}

  // The resident copy's reply; nothing when none answered (see `problem`).
  std::optional<link::ServiceReply> call(const link::ServiceCall& call);
  // Answered once the bytes are fed: the wait is the answer's time, and as long as feeding them
  // and any earlier senders' bytes may take.
  std::optional<link::KeyStatus> send_keys(const link::KeyBytes& keys);
  std::optional<link::Status> status();
  // Asks the resident copy to end; gives the id of the process that is ending.
  std::optional<link::StopReply> stop();

  // Why the last request got no reply from a socket that was there; empty when nobody listened.
  const std::string& problem() const { return problem_; }

  // From now on every call goes on to the BIOS: for the process that became the resident copy,
  // whose own service handler answers the three calls.
  void detach() { detached_ = true; }
  bool detached() const { return detached_; }

 private:
  std::optional<link::Message> request(const link::Message& message,
                                       std::chrono::milliseconds timeout);
  // The reply if it is of the kind the request asks for.
  template <class Reply>
  std::optional<Reply> ask(const link::Message& message,
                           std::chrono::milliseconds timeout = answer_time);

  std::filesystem::path socket_;
  InstallLock* install_lock_ = nullptr;
  std::string problem_;
  bool detached_ = false;
};

// Puts a link driver, a small resident program of the host's, into the int 16h chain of `pc`,
// under any program that is loaded later. `client` must outlive the machine.
void attach_resident_link(Pc& pc, LinkClient& client);

}  // namespace huetrace::host
