// SPDX-License-Identifier: MIT
#include "host/sink/private/printer_sink_replaced.h"

namespace huetrace::host {

ReplacedFileSink::ReplacedFileSink(files::ReplacedFile file, const std::string& path)
    : StreamSink(file.descriptor(), path), file_(std::move(file)) {}

ReplacedFileSink::~ReplacedFileSink() {
  StreamSink::deliver_now(false);
}

HostPrinterSink::Delivery ReplacedFileSink::deliver_now(bool ending) {
  StreamSink::deliver_now(ending);
  if (ending && !problem() && !settled_) {
    settled_ = true;
    if (auto placed = file_.put_in_place(); !placed)
      record_error(std::move(placed).error());
  }
  return Delivery::complete;
}

std::string ReplacedFileSink::abandon_job() {
  drop_buffered();
  settled_ = true;
  return name() + " is left as it was";
}

}  // namespace huetrace::host
