// SPDX-License-Identifier: MIT
#include "host/sink/sink_name.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <utility>

namespace huetrace::host {
namespace {

constexpr std::array<std::string_view, 6> kind_prefixes = {
    "file:", "device:", "command:", "pdf:", "pdf+prn:", "socket:"};
constexpr std::string_view kinds_text =
    "a printer sink is file:PATH, device:PATH, command:CMD, pdf:FOLDER, pdf+prn:FOLDER or "
    "socket:HOST[:PORT]";

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_word_character(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '+';
}

bool is_port(std::string_view text) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && !text.starts_with('0') &&
         number >= 1 && number <= 65535;
}

}  // namespace

std::string SinkName::text() const {
  return std::string(kind_prefixes[static_cast<std::size_t>(kind)]) + target;
}

std::optional<std::string> SinkName::path() const {
  if (kind == SinkKind::file || kind == SinkKind::device)
    return target;
  return std::nullopt;
}

std::string SocketAddress::text() const {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

std::optional<SinkName> split_sink_name(std::string_view text) {
  for (std::size_t kind = 0; kind < kind_prefixes.size(); ++kind) {
    if (text.starts_with(kind_prefixes[kind]))
      return SinkName{SinkKind(kind), std::string(text.substr(kind_prefixes[kind].size()))};
  }
  return std::nullopt;
}

bool starts_with_kind_word(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_letter(text.front()))
    return false;
  for (const char c : text.substr(0, colon)) {
    if (!is_word_character(c))
      return false;
  }
  return true;
}

Expected<SinkName> parse_sink_name(std::string_view text) {
  auto name = split_sink_name(text);
  const std::string quoted = "'" + std::string(text) + "'";
  if (!name && starts_with_kind_word(text)) {
    const std::string word(text.substr(0, text.find(':') + 1));
    return Unexpected("'" + word + "' in " + quoted +
                      " is no kind of printer sink: " + std::string(kinds_text));
  }
  if (!name)
    return Unexpected(std::string(kinds_text) + ", not " + quoted);
  if (name->target.empty())
    return Unexpected("the printer sink " + quoted + " names nothing");
  if (name->kind == SinkKind::socket) {
    const auto address = parse_socket_address(name->target);
    if (!address)
      return Unexpected("the printer sink " + quoted + ": " + address.error());
  }
  return std::move(*name);
}

Expected<SocketAddress> parse_socket_address(std::string_view target) {
  SocketAddress address;
  std::string_view rest;
  if (target.starts_with('[')) {
    const auto close = target.find(']');
    if (close == std::string_view::npos)
      return Unexpected(std::string("an IPv6 address ends in ']'"));
    address.host = std::string(target.substr(1, close - 1));
    if (address.host.find(':') == std::string::npos)
      return Unexpected("'" + address.host + "' in brackets is no IPv6 address");
    rest = target.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':'))
      return Unexpected("after an IPv6 address in brackets comes :PORT or nothing");
  } else {
    const auto colon = target.find(':');
    if (colon != std::string_view::npos && target.find(':', colon + 1) != std::string_view::npos)
      return Unexpected(
          std::string("an IPv6 address is written in brackets: socket:[ADDRESS]:PORT"));
    address.host = std::string(target.substr(0, colon));
    if (colon != std::string_view::npos)
      rest = target.substr(colon);
  }
  if (address.host.empty())
    return Unexpected(std::string("no printer host is named: socket:HOST[:PORT]"));
  if (rest.empty()) {
    address.port = std::string(raw_printing_port);
    return address;
  }
  rest.remove_prefix(1);  // the colon
  if (!is_port(rest))
    return Unexpected("the port '" + std::string(rest) + "' is no number from 1 to 65535");
  address.port = std::string(rest);
  return address;
}

}  // namespace huetrace::host
