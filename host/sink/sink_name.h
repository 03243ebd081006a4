// SPDX-License-Identifier: MIT
// The names of printer sinks, as the machine configuration and htprint's -o give them:
// "file:PATH", "device:PATH", "command:CMD", "pdf:FOLDER", "pdf+prn:FOLDER" or
// "socket:HOST[:PORT]".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/expected/expected.h"

namespace huetrace::host {

// In the order of their prefixes. pdf: each job rendered into a new PDF in a folder;
// pdf_and_stream: the same, with the job's stream kept beside it; socket: a printer on the network.
enum class SinkKind { file, device, command, pdf, pdf_and_stream, socket };

struct SinkName {
  SinkKind kind = SinkKind::file;
  std::string target;  // the path, the command as written, or the printer's HOST:PORT

  // The name as it is written.
  std::string text() const;
  // The file a file or device sink writes; none for a command, a folder of PDFs or a socket.
  std::optional<std::string> path() const;
};

// A printer on the network, as "socket:" names it: a host name, an IPv4 address or an IPv6 one in
// brackets, and a port (9100, the raw printing port, when none is given).
struct SocketAddress {
  std::string host;  // without the brackets
  std::string port;  // decimal, 1 to 65535

  // "HOST:PORT", an IPv6 host in brackets.
  std::string text() const;
};

inline constexpr std::string_view raw_printing_port = "9100";

// The kind `text` starts with ("file:", "device:", "command:", ...) and what follows it, which may
// be empty; none when it starts with no kind.
std::optional<SinkName> split_sink_name(std::string_view text);

// Whether `text` starts with a word and a colon ("tcp:x", "file:x"), as a sink name does, known
// or not: such a text is no file name where a sink name may stand.
bool starts_with_kind_word(std::string_view text);

// A whole sink name: a known kind and something for it to name (a socket's address readable);
// else the reason, quoting `text` and naming the kinds.
Expected<SinkName> parse_sink_name(std::string_view text);

// What follows "socket:"; else the reason.
Expected<SocketAddress> parse_socket_address(std::string_view target);

}  // namespace huetrace::host
