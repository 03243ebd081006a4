// SPDX-License-Identifier: MIT
#include "host/residency/screen_reader.h"

#include <charconv>
#include <fstream>
#include <vector>

#include "host/residency/program_output.h"

namespace huetrace::host {

namespace {

constexpr unsigned last_console = 63;

// The SAUCE record that art tools append to a file: its id, and the fields that say what the text
// before it is.
namespace sauce {
constexpr std::size_t size = 128;
constexpr std::string_view id = "SAUCE00";
constexpr std::size_t numbers_at = 90;  // from the file size on, numbers rather than text
constexpr std::size_t data_type_at = 94, file_type_at = 95, width_at = 96;  // width low byte first
constexpr char character_data = 1, ansi_file = 1;
}  // namespace sauce

// A SAUCE record saying the text that precedes it is ANSI art `columns` wide, so that the ANSI
// reader wraps a pane's rows where tmux does and shows their first 80 columns.
std::string sauce_record(unsigned columns) {
  std::string record(sauce::size, ' ');
  record.replace(0, sauce::id.size(), sauce::id);
  std::fill(record.begin() + sauce::numbers_at, record.end(), '\0');
  record[sauce::data_type_at] = sauce::character_data;
  record[sauce::file_type_at] = sauce::ansi_file;
  record[sauce::width_at] = static_cast<char>(columns & 0xFF);
  record[sauce::width_at + 1] = static_cast<char>(columns >> 8);
  return record;
}

// A note's last words in brackets that name an option ("(--all-screens prints all 3 screens)")
// are advice for htprint's command line; the resident copy takes no options, so it goes without.
void leave_out_option_hints(ScreenSnapshot& snapshot) {
  for (std::string& note : snapshot.notes) {
    const std::size_t hint = note.rfind(" (");
    if (note.ends_with(')') && hint != std::string::npos &&
        note.find("--", hint) != std::string::npos) {
      note.erase(hint);
    }
  }
}

}  // namespace

ScreenReader::ScreenReader(ScreenSource source, std::filesystem::path system_root,
                           std::optional<std::filesystem::path> tmux_socket)
    : source_(std::move(source)),
      system_root_(std::move(system_root)),
      tmux_socket_(std::move(tmux_socket)) {}

ScreenReading ScreenReader::read() const {
  ScreenReading reading = read_source();
  if (reading && *reading)
    leave_out_option_hints(**reading);
  return reading;
}

ScreenReading ScreenReader::read_source() const {
  if (const auto* snapshot = std::get_if<SnapshotSource>(&source_)) {
    auto loaded = load_snapshot_file(snapshot->file, {});
    if (!loaded)
      return Unexpected(loaded.error().message());
    return std::optional(*std::move(loaded));
  }
  if (std::holds_alternative<ConsoleSource>(source_))
    return read_console();
  if (const auto* vcsa = std::get_if<VcsaSource>(&source_))
    return read_vcsa(vcsa->device);
  if (const auto* pane = std::get_if<TmuxSource>(&source_))
    return read_tmux(*pane);
  return std::optional<ScreenSnapshot>();
}

ScreenReading ScreenReader::read_console() const {
  const auto active = system_root_ / "sys/class/tty/tty0/active";
  std::ifstream file(active);
  std::string name;
  if (!file || !std::getline(file, name))
    return Unexpected(active.string() + ": cannot be read (no Linux console here?)");
  unsigned number = 0;
  const char* digits = name.data() + 3;
  const auto [end, error] = std::from_chars(digits, name.data() + name.size(), number);
  if (!name.starts_with("tty") || error != std::errc() || end != name.data() + name.size() ||
      number < 1 || number > last_console) {
    return Unexpected(active.string() + ": names no console: '" + name + "'");
  }
  return read_vcsa(system_root_ / ("dev/vcsa" + std::to_string(number)));
}

ScreenReading ScreenReader::read_vcsa(const std::filesystem::path& device) const {
  SnapshotOptions options;
  options.format = SnapshotFormat::vcsa;
  auto loaded = load_snapshot_file(device, options);
  if (!loaded)
    return Unexpected(loaded.error().message());
  return std::optional(*std::move(loaded));
}

ScreenReading ScreenReader::read_tmux(const TmuxSource& pane) const {
  const std::string name =
      "tmux pane " + (pane.target.empty() ? std::string("(the current one)") : pane.target);
  std::vector<std::string> arguments{"tmux"};
  if (const auto socket = pane.socket ? pane.socket : tmux_socket_) {
    arguments.push_back("-S");
    arguments.push_back(socket->string());
  }
  const auto add_target = [&] {
    if (!pane.target.empty()) {
      arguments.push_back("-t");
      arguments.push_back(pane.target);
    }
  };
  // The pane's size, then the text of its rows with its colours: one tmux command line, one
  // client.
  arguments.insert(arguments.end(), {"display-message", "-p"});
  add_target();
  arguments.insert(arguments.end(), {"#{pane_width} #{pane_height}", ";", "capture-pane", "-e",
                                     "-p", "-S", "0", "-E", "-"});
  add_target();
  auto output = program_output(arguments, tmux_time_limit, tmux_max_bytes);
  if (!output)
    return Unexpected(name + ": " + output.error());
  const std::string& text = (*output).text;
  const auto size_end = text.find('\n');
  unsigned width = 0, height = 0;
  const char* const end = text.data() + std::min(size_end, text.size());
  const auto width_read = std::from_chars(text.data(), end, width);
  const bool spaced = width_read.ptr != end && *width_read.ptr == ' ';
  const auto height_read = std::from_chars(width_read.ptr + (spaced ? 1 : 0), end, height);
  if (size_end == std::string::npos || width_read.ec != std::errc() || !spaced ||
      height_read.ec != std::errc() || height_read.ptr != end || width == 0 || width > 0xFFFF ||
      height == 0 || height > 0xFFFF) {
    return Unexpected(name + ": tmux gave no pane size");
  }
  // Its text as tmux wrote it, in UTF-8.
  const std::string art = text.substr(size_end + 1) + sauce_record(width);
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(art.data()), art.size());
  SnapshotOptions options;
  options.utf8 = true;
  options.screen_rows = static_cast<std::uint16_t>(height);
  auto loaded = load_snapshot(bytes, SnapshotFormat::ansi, options);
  if (!loaded)
    return Unexpected(name + ": " + loaded.error().message());
  return std::optional(*std::move(loaded));
}

std::string ScreenReader::describe() const {
  std::string name = screen_source_name(source_);
  if (const auto* pane = std::get_if<TmuxSource>(&source_); pane && !pane->socket && tmux_socket_)
    name += " (server " + tmux_socket_->string() + ")";
  return name;
}

std::optional<std::filesystem::path> tmux_socket_of(const char* tmux_variable) {
  if (tmux_variable == nullptr || tmux_variable[0] != '/')
    return std::nullopt;
  const std::string_view value(tmux_variable);
  return std::filesystem::path(value.substr(0, value.find(',')));
}

}  // namespace huetrace::host
