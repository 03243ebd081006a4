// SPDX-License-Identifier: MIT
#include "host/sink/printer_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/sink/private/printer_sink_appended.h"
#include "host/sink/private/printer_sink_command.h"
#include "host/sink/private/printer_sink_device.h"
#include "host/sink/private/printer_sink_pdf.h"
#include "host/sink/private/printer_sink_replaced.h"
#include "host/sink/private/printer_sink_socket.h"
#include "host/sink/private/printer_sink_stream.h"
#include "host/sink/sink_name.h"

namespace huetrace::host {
namespace {

OpenedSink open_appended_file_sink(const std::string& path, const SinkBounds& bounds) {
  // Opened without waiting, so a FIFO that nobody reads is an error at once, not a hang.
  UniqueFd descriptor(::open(
      path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (!descriptor) {
    return Unexpected("cannot open " + path + ": " +
                      (errno == ENXIO ? std::string("nothing reads it") : std::strerror(errno)));
  }
  struct stat status {};
  if (::fstat(descriptor.get(), &status) == 0 && !S_ISREG(status.st_mode))
    return DeviceSink::adopt(std::move(descriptor), path, bounds);
  return std::unique_ptr<HostPrinterSink>(
      new AppendedFileSink(std::move(descriptor), path, bounds));
}

}  // namespace

std::string seconds_text(std::chrono::milliseconds time) {
  const auto tenths = time.count() / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") +
         " seconds";
}

Expected<Done> HostPrinterSink::deliver_waiting(bool ending) {
  // The sinks' own bounds end every wait; this only paces the steps.
  constexpr auto step = std::chrono::milliseconds(2);
  while (deliver_now(ending) == Delivery::pending)
    std::this_thread::sleep_for(step);
  if (auto failure = problem())
    return Unexpected(std::move(*failure));
  return Done{};
}

std::string HostPrinterSink::abandon_job() {
  deliver_now(true);
  return "what the printer took of it is kept";
}

Expected<Done> HostPrinterSink::flush() {
  return deliver_waiting(false);
}

Expected<Done> HostPrinterSink::finish() {
  return deliver_waiting(true);
}

OpenedSink open_printer_sink(std::string_view sink_name, const SinkBounds& bounds) {
  const auto parsed = parse_sink_name(sink_name);
  if (!parsed)
    return Unexpected(parsed.error());
  const auto& [kind, target] = *parsed;
  if (kind == SinkKind::file)
    return open_appended_file_sink(target, bounds);
  if (kind == SinkKind::device)
    return DeviceSink::open(target, bounds);
  if (kind == SinkKind::pdf || kind == SinkKind::pdf_and_stream)
    return PdfFolderSink::open(target, kind == SinkKind::pdf_and_stream);
  if (kind == SinkKind::socket)
    return SocketSink::open(*parse_socket_address(target), bounds);
  return CommandSink::start(target, bounds);
}

SinkBounds sink_bounds_from_environment() {
  const char* text = std::getenv("HUETRACE_SINK_BOUNDS_MS");
  const std::string_view given = text ? text : "";
  unsigned milliseconds = 0;
  const auto [end, error] =
      std::from_chars(given.data(), given.data() + given.size(), milliseconds);
  if (given.empty() || error != std::errc() || end != given.data() + given.size())
    return {};
  const std::chrono::milliseconds bound(milliseconds);
  return {bound, bound, bound};
}

OpenedSink open_replaced_file_sink(const std::string& path) {
  auto created = files::ReplacedFile::create(path);
  if (!created)
    return Unexpected(created.error());
  return std::unique_ptr<HostPrinterSink>(new ReplacedFileSink(std::move(*created), path));
}

std::unique_ptr<HostPrinterSink> standard_output_sink() {
  return std::make_unique<StreamSink>(STDOUT_FILENO, "standard output");
}

}  // namespace huetrace::host
