// SPDX-License-Identifier: MIT
#include "host/residency/screen_source.h"

namespace huetrace::host {

namespace {

constexpr std::string_view snapshot_prefix = "snapshot:", vcsa_prefix = "vcsa:",
                           tmux_prefix = "tmux:";

std::filesystem::path absolute_in(const std::filesystem::path& folder, std::string_view path) {
  return (folder / std::filesystem::path(path)).lexically_normal();
}

}  // namespace

Expected<ScreenSource> parse_screen_source(std::string_view value,
                                           const std::filesystem::path& folder) {
  const auto rest_after = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (value.starts_with(prefix) && value.size() > prefix.size())
      return value.substr(prefix.size());
    return std::nullopt;
  };
  if (value == "display")
    return DisplaySource{};
  if (value == "console")
    return ConsoleSource{};
  if (value == "tmux")
    return TmuxSource{};
  if (const auto file = rest_after(snapshot_prefix))
    return SnapshotSource{absolute_in(folder, *file)};
  if (const auto device = rest_after(vcsa_prefix))
    return VcsaSource{absolute_in(folder, *device)};
  if (const auto pane = rest_after(tmux_prefix)) {
    if (!pane->starts_with('/'))
      return TmuxSource{std::nullopt, std::string(*pane)};
    const auto colon = pane->find(':');
    if (colon != std::string_view::npos)
      return TmuxSource{std::filesystem::path(pane->substr(0, colon)),
                        std::string(pane->substr(colon + 1))};
  }
  return Unexpected(
      "screen is display, snapshot:PATH, console, vcsa:PATH, tmux, tmux:TARGET or "
      "tmux:SOCKET:TARGET, not '" +
      std::string(value) + "'");
}

std::string screen_source_name(const ScreenSource& source) {
  struct Namer {
    std::string operator()(const DisplaySource&) const { return "display"; }
    std::string operator()(const SnapshotSource& s) const {
      return std::string(snapshot_prefix) + s.file.string();
    }
    std::string operator()(const ConsoleSource&) const { return "console"; }
    std::string operator()(const VcsaSource& s) const {
      return std::string(vcsa_prefix) + s.device.string();
    }
    std::string operator()(const TmuxSource& s) const {
      if (s.target.empty() && !s.socket)
        return "tmux";
      return std::string(tmux_prefix) + (s.socket ? s.socket->string() + ":" : "") + s.target;
    }
  };
  return std::visit(Namer{}, source);
}

}  // namespace huetrace::host
