#include "host/sink/private/printer_sink_replaced.h"

namespace huetrace::host {

ReplacedFileSink::ReplacedFileSink(files::ReplacedFile file, const std::string& path)
    : StreamSink(file.descriptor(), false, path), file_(std::move(file)) {}

ReplacedFileSink::~ReplacedFileSink() {
  StreamSink::finish();
}

std::optional<std::string> ReplacedFileSink::finish() {
  if (const auto error = StreamSink::finish())
    return error;  // the temporary goes with `file_`
  return file_.put_in_place();
}

}  // namespace huetrace::host
