#include "host/sink/printer_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/sink/private/printer_sink_command.h"
#include "host/sink/private/printer_sink_device.h"
#include "host/sink/private/printer_sink_stream.h"
#include "host/sink/sink_name.h"

namespace huetrace::host {
namespace {

OpenedSink open_file_sink(const std::string& path, int mode_flags) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode_flags, 0666);
  if (descriptor < 0)
    return "cannot open " + path + ": " + std::strerror(errno);
  return std::unique_ptr<HostPrinterSink>(new StreamSink(descriptor, true, path));
}

}  // namespace

OpenedSink open_printer_sink(std::string_view sink_name) {
  const auto parsed = parse_sink_name(sink_name);
  if (const auto* error = error_of(parsed))
    return *error;
  const auto& [kind, target] = std::get<SinkName>(parsed);
  if (kind == SinkKind::file)
    return open_file_sink(target, O_APPEND);
  if (kind == SinkKind::device)
    return DeviceSink::open(target);
  return CommandSink::start(target);
}

OpenedSink open_replaced_file_sink(const std::string& path) {
  return open_file_sink(path, O_TRUNC);
}

std::unique_ptr<HostPrinterSink> standard_output_sink() {
  return std::make_unique<StreamSink>(STDOUT_FILENO, false, "standard output");
}

}  // namespace huetrace::host
