// SPDX-License-Identifier: MIT
#include "host/residency/machine_config.h"

#include "host/files/user_file.h"

#include <charconv>
#include <cstdlib>

#include "host/sink/sink_name.h"

namespace huetrace::host {

namespace {

constexpr std::string_view whitespace = " \t\r";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(whitespace);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(whitespace) - first + 1);
}

std::string absolute_in(const std::filesystem::path& folder, std::string_view path) {
  return (folder / std::filesystem::path(path)).lexically_normal().string();
}

// The sink `value` names, its path made absolute; the reason when it is no printer sink.
Expected<SinkName> read_sink_name(std::string_view value, const std::filesystem::path& folder) {
  auto parsed = parse_sink_name(value);
  if (parsed && parsed->path())
    parsed->target = absolute_in(folder, parsed->target);
  return parsed;
}

// The port a key "lpt1" to "lptN" sets, N the number of printer ports.
std::optional<std::size_t> printer_port_of(std::string_view key) {
  constexpr std::string_view prefix = "lpt";
  if (key.size() != prefix.size() + 1 || !key.starts_with(prefix))
    return std::nullopt;
  const unsigned number = static_cast<unsigned>(key.back() - '0');
  if (number < 1 || number > printer_port_count)
    return std::nullopt;
  return number - 1;
}

std::optional<bool> yes_or_no(std::string_view value) {
  if (value == "yes")
    return true;
  if (value == "no")
    return false;
  return std::nullopt;
}

// MAJOR.MINOR with a one-digit major and a two-digit minor, as DOS numbers its versions.
std::optional<DosVersion> dos_version_of(std::string_view value) {
  const auto dot = value.find('.');
  if (dot != 1 || value.size() != 4)
    return std::nullopt;
  unsigned major = 0, minor = 0;
  const char* text = value.data();
  const auto major_end = std::from_chars(text, text + 1, major);
  const auto minor_end = std::from_chars(text + 2, text + 4, minor);
  if (major_end.ec != std::errc() || minor_end.ec != std::errc() || minor_end.ptr != text + 4)
    return std::nullopt;
  return DosVersion{static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor)};
}

// Sets `key` from `value`; the reason when the value does not fit the key, or the key is unknown.
Expected<Done> apply(MachineConfiguration& configuration, std::string_view key,
                     std::string_view value) {
  const auto& folder = configuration.install_folder;
  if (const auto port = printer_port_of(key)) {
    auto sink_name = read_sink_name(value, folder);
    if (!sink_name)
      return Unexpected(sink_name.error());
    configuration.lpt[*port] = (*sink_name).text();
  } else if (key == "screen") {
    auto source = parse_screen_source(value, folder);
    if (!source)
      return Unexpected(source.error());
    configuration.screen = *source;
  } else if (key == "keyboard") {
    constexpr std::string_view evdev_prefix = "evdev:";
    if (value == "none" || value == "evdev") {
      configuration.keyboard = {
          value == "none" ? KeyboardSource::Kind::none : KeyboardSource::Kind::evdev, std::nullopt};
    } else if (value.starts_with(evdev_prefix) && value.size() > evdev_prefix.size()) {
      configuration.keyboard = {KeyboardSource::Kind::evdev,
                                absolute_in(folder, value.substr(evdev_prefix.size()))};
    } else {
      return Unexpected("keyboard is none, evdev or evdev:PATH, not '" + std::string(value) + "'");
    }
  } else if (key == "system_root") {
    if (value.empty())
      return Unexpected(std::string("system_root names no folder"));
    configuration.system_root = absolute_in(folder, value);
  } else if (key == "dos_version") {
    const auto version = dos_version_of(value);
    if (!version)
      return Unexpected("dos_version is MAJOR.MINOR like 3.30, not '" + std::string(value) + "'");
    configuration.dos_version = *version;
  } else if (key == "dos_recognisable" || key == "monochrome") {
    const auto flag = yes_or_no(value);
    if (!flag)
      return Unexpected(std::string(key) + " is yes or no, not '" + std::string(value) + "'");
    (key == "monochrome" ? configuration.monochrome : configuration.dos_recognisable) = *flag;
  } else {
    return Unexpected(
        "unknown key '" + std::string(key) +
        "' (known: lpt1, lpt2, lpt3, screen, keyboard, dos_version, dos_recognisable, "
        "monochrome, system_root)");
  }
  return Done{};
}

// A few dozen lines at most; a larger file is not one (a device, a log named by mistake).
constexpr std::size_t max_configuration_bytes = 8 * 1024;

// The file parsed; or why it is none: missing, a folder, a FIFO or device, too large, or the
// error of a line. `named_by` says where its name came from.
Expected<MachineConfiguration> configuration_file(const std::filesystem::path& path,
                                                  const std::string& named_by,
                                                  const std::filesystem::path& install_folder) {
  auto read = files::read_user_file(path, {max_configuration_bytes}, files::Accepted::plain_file);
  if (!read)
    return Unexpected(read.error() + ": cannot be the machine configuration" + named_by);
  const auto& bytes = *read;
  return parse_machine_configuration(std::string(bytes.begin(), bytes.end()), path.string(),
                                     install_folder);
}

}  // namespace

std::string keyboard_source_name(const KeyboardSource& source) {
  if (source.kind == KeyboardSource::Kind::none)
    return "none";
  return source.device ? "evdev:" + source.device->string() : "evdev";
}

MachineConfiguration default_machine_configuration(const std::filesystem::path& install_folder) {
  MachineConfiguration configuration;
  configuration.install_folder = install_folder;
  for (std::size_t port = 0; port < configuration.lpt.size(); ++port) {
    configuration.lpt[port] =
        "file:" + absolute_in(install_folder, "LPT" + std::to_string(port + 1) + ".PRN");
  }
  return configuration;
}

Expected<MachineConfiguration> parse_machine_configuration(
    std::string_view text, std::string_view source, const std::filesystem::path& install_folder) {
  MachineConfiguration configuration = default_machine_configuration(install_folder);
  std::vector<std::pair<std::string, std::size_t>> seen;  // keys and the lines that set them
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const auto end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const auto where = std::string(source) + ":" + std::to_string(line_number) + ": ";
    if (line.empty() || line.front() == '#')
      continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
      return Unexpected(where + "not a 'key = value' line: '" + std::string(line) + "'");
    const std::string key(trimmed(line.substr(0, equals)));
    const std::string_view value = trimmed(line.substr(equals + 1));
    for (const auto& [earlier, earlier_line] : seen) {
      if (earlier == key)
        return Unexpected(where + key + " is set again (first on line " +
                          std::to_string(earlier_line) + ")");
    }
    const auto applied = apply(configuration, key, value);
    if (!applied)
      return Unexpected(where + applied.error());
    seen.emplace_back(key, line_number);
  }
  return configuration;
}

Expected<MachineConfiguration> read_machine_configuration(
    const std::filesystem::path& install_folder) {
  const char* named = std::getenv("HUETRACE_MACHINE");
  if (named != nullptr && named[0] != '\0') {
    return configuration_file(named, " (named by HUETRACE_MACHINE)", install_folder);
  }
  std::filesystem::path folder;
  if (const char* config_home = std::getenv("XDG_CONFIG_HOME");
      config_home != nullptr && config_home[0] == '/') {
    folder = config_home;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = std::filesystem::path(home) / ".config";
  } else {
    return default_machine_configuration(install_folder);
  }
  const auto path = folder / "huetrace" / "machine.conf";
  std::error_code error;
  if (!std::filesystem::exists(path, error))
    return default_machine_configuration(install_folder);
  return configuration_file(path, "", install_folder);
}

MachineConfig virtual_pc_config(const MachineConfiguration& configuration) {
  MachineConfig config;
  config.monochrome = configuration.monochrome;
  config.dos_version = configuration.dos_version;
  config.dos_critical_error_pattern = configuration.dos_recognisable;
  config.dos_swappable_area =
      configuration.dos_recognisable ? SwappableAreaAnswer::like_dosbox : SwappableAreaAnswer::none;
  config.clock = ClockKind::real_time;
  config.idle_tick_limit.reset();
  config.dos_folder = configuration.install_folder;
  return config;
}

}  // namespace huetrace::host
