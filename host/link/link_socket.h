// SPDX-License-Identifier: MIT
// The one exchange a client makes on the resident link.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <variant>

#include "host/link/link_frame.h"
#include "host/posix/unique_fd.h"

namespace huetrace::host {

// Nothing listens on the socket: no file, or one that a process left behind when it died.
struct NobodyListening {};
using Exchange = std::variant<link::Message, NobodyListening, std::string>;

// Connects, sends `request`, and waits for the reply up to `timeout`; a reply that is not a
// well-formed message, a link closed early or a timeout is an error text.
Exchange exchange_message(const std::filesystem::path& socket, const link::Message& request,
                          std::chrono::milliseconds timeout);

}  // namespace huetrace::host
