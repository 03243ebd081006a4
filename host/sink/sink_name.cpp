#include "host/sink/sink_name.h"

#include <array>
#include <cstddef>
#include <utility>

namespace huetrace::host {
namespace {

constexpr std::array<std::string_view, 5> kind_prefixes = {
    "file:", "device:", "command:", "pdf:", "pdf+prn:"};

}  // namespace

std::string SinkName::text() const {
  return std::string(kind_prefixes[static_cast<std::size_t>(kind)]) + target;
}

std::optional<std::string> SinkName::path() const {
  if (kind == SinkKind::file || kind == SinkKind::device)
    return target;
  return std::nullopt;
}

std::optional<SinkName> split_sink_name(std::string_view text) {
  for (std::size_t kind = 0; kind < kind_prefixes.size(); ++kind) {
    if (text.starts_with(kind_prefixes[kind]))
      return SinkName{SinkKind(kind), std::string(text.substr(kind_prefixes[kind].size()))};
  }
  return std::nullopt;
}

Expected<SinkName> parse_sink_name(std::string_view text) {
  auto name = split_sink_name(text);
  if (!name) {
    return "a printer sink is file:PATH, device:PATH, command:CMD, pdf:FOLDER or pdf+prn:FOLDER, "
           "not '" +
           std::string(text) + "'";
  }
  if (name->target.empty())
    return "the printer sink '" + std::string(text) + "' names nothing";
  return std::move(*name);
}

}  // namespace huetrace::host
