#include "host/sink/printer_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/sink/private/printer_sink_command.h"
#include "host/sink/private/printer_sink_device.h"
#include "host/sink/private/printer_sink_stream.h"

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
  const auto colon = sink_name.find(':');
  const std::string_view kind = sink_name.substr(0, colon);
  const std::string target(colon == std::string_view::npos ? "" : sink_name.substr(colon + 1));
  if (colon == std::string_view::npos ||
      (kind != "file" && kind != "device" && kind != "command")) {
    return "a printer sink is file:PATH, device:PATH or command:CMD, not '" +
           std::string(sink_name) + "'";
  }
  if (target.empty())
    return "the printer sink '" + std::string(sink_name) + "' names nothing";
  if (kind == "file")
    return open_file_sink(target, O_APPEND);
  if (kind == "device")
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
