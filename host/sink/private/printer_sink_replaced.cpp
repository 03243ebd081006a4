#include "host/sink/private/printer_sink_replaced.h"

namespace huetrace::host {

ReplacedFileSink::ReplacedFileSink(files::ReplacedFile file, const std::string& path)
    : StreamSink(file.descriptor(), false, path), file_(std::move(file)) {}

ReplacedFileSink::~ReplacedFileSink() {
  StreamSink::finish();
}

Expected<Done> ReplacedFileSink::finish() {
  auto finished = StreamSink::finish();
  if (error_of(finished))
    return finished;  // the temporary goes with `file_`
  return done_unless(file_.put_in_place());
}

}  // namespace huetrace::host
