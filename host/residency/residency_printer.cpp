// SPDX-License-Identifier: MIT
#include "host/residency/residency_printer.h"

#include <sys/stat.h>

#include <utility>

#include "host/sink/sink_name.h"

namespace huetrace::host {

ResidentPrinter::ResidentPrinter(std::string sink_name, SinkBounds bounds)
    : sink_name_(std::move(sink_name)), bounds_(bounds) {
  if (const auto named = split_sink_name(sink_name_))
    path_ = named->path().value_or("");
}

std::optional<ResidentPrinter::FileIdentity> ResidentPrinter::identity_at_path() const {
  struct stat status {};
  if (path_.empty() || ::stat(path_.c_str(), &status) != 0 || S_ISFIFO(status.st_mode))
    return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

void ResidentPrinter::start_job() {
  in_job_ = true;
  dump_since_ = std::chrono::system_clock::now();
  job_failure_ = std::exchange(dropped_job_, std::nullopt);
  if (job_failure_)
    return;
  if (sink_ && identity_at_path() == opened_)
    return;
  sink_.reset();
  auto opened = open_printer_sink(sink_name_, bounds_);
  if (opened) {
    sink_ = std::move(*opened);
    sink_->tell_notes_to(note_);
  } else {
    job_failure_ = "no printer: " + opened.error();
  }
  opened_ = sink_ ? identity_at_path() : std::nullopt;
}

bool ResidentPrinter::take(std::uint8_t byte) {
  if (delivering_) {
    deliver();
    if (delivering_)
      return false;  // the printer is still busy with the dump before
  }
  if (!in_job_)
    start_job();
  if (job_failure_ || !sink_)
    return true;  // dropped: the reason is the dump's outcome
  return sink_->take(byte);
}

void ResidentPrinter::finish_job() {
  if (!in_job_) {
    // Every byte was refused while the dump before was delivered.
    if (report_)
      report_("the printer was still busy with the dump before; nothing of this one was printed");
    return;
  }
  in_job_ = false;
  delivering_ = true;
  deliver();
}

void ResidentPrinter::deliver() {
  if (!delivering_)
    return;
  if (job_failure_ || !sink_) {
    end_delivery(std::exchange(job_failure_, std::nullopt));
    return;
  }
  // A kept file or device is flushed; a command or FIFO sees the end of its input.
  const bool kept = opened_.has_value();
  if (sink_->deliver_now(!kept) == HostPrinterSink::Delivery::pending)
    return;
  const std::optional<std::string> failure = sink_->problem();
  if (!kept || failure) {
    sink_.reset();  // opened afresh for the next dump
    opened_.reset();
  }
  end_delivery(failure);
}

void ResidentPrinter::abandon() {
  if (!in_job_ && !delivering_)
    return;
  const bool dumping = in_job_;
  in_job_ = false;
  delivering_ = true;
  if (job_failure_ || !sink_) {
    deliver();
    return;
  }
  if (dumping) {
    const std::string fate = sink_->abandon_job();
    end_delivery(sink_->problem().value_or("HT was stopped during the dump; " + fate));
    return;
  }
  const bool complete = sink_->deliver_now(true) == HostPrinterSink::Delivery::complete;
  std::optional<std::string> failure = sink_->problem();
  if (!failure && !complete)
    failure = "HT was stopped before the printer took the whole dump";
  end_delivery(failure);
}

void ResidentPrinter::end_delivery(const std::optional<std::string>& failure) {
  delivering_ = false;
  dump_since_.reset();
  if (report_)
    report_(failure);
}

}  // namespace huetrace::host
