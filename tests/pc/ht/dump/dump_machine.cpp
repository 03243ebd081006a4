// SPDX-License-Identifier: MIT
#include "tests/pc/ht/dump/dump_machine.h"

#include <chrono>

#include "pc/ht/dump/dump_screen.h"
#include "platform/services.h"

namespace huetrace {
namespace {

inline constexpr std::uint8_t mode_kept = 0x80;

// Answers the get-mode call for a mode the display adapter does not have.
bool report_mode(Pc& pc, Registers& regs) {
  if (regs.ah() != 0x0F)
    return true;
  const auto& record = own_record<DumpMachine::Record>(pc);
  regs.set_al(record.reported_mode);
  regs.set_bh(record.reported_page);
  return false;
}

}  // namespace

bool RecordingPrinter::take(std::uint8_t byte) {
  if (refusals_left != 0) {
    if (refusals_left > 0)
      --refusals_left;
    return false;
  }
  bytes.push_back(byte);
  return true;
}

DumpMachine::DumpMachine() : record_(pc_->start_program<Record>("")), settings(record_.settings) {
  for (unsigned port = 0; port < printers_.size(); ++port)
    pc_->attach_printer(port, &printers_[port]);
}

void DumpMachine::set_mode(std::uint8_t reported_mode, std::uint8_t active_page) {
  if (vpc::find_video_mode(reported_mode & ~mode_kept & 0xFF)) {
    pc_->set_display_mode(reported_mode);
    Registers regs = call_registers(*pc_);
    regs.ax = make_word(0x05, active_page);
    interrupt(*pc_, 0x10, regs);
    return;
  }
  record_.reported_mode = reported_mode;
  record_.reported_page = active_page;
  record_.previous_video = get_vector(*pc_, 0x10);
  set_vector(*pc_, 0x10, handler_vector(*pc_, report_mode, record_.previous_video));
}

void DumpMachine::put_pixel(std::uint16_t column, std::uint16_t row, std::uint8_t colour,
                            std::uint8_t page) {
  pc_->set_pixel(page, column, row, colour);
}

void DumpMachine::put_cell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                           std::uint8_t attribute) {
  write_byte(*pc_, FarPtr{offset, segment}, character);
  write_byte(*pc_, FarPtr{static_cast<std::uint16_t>(offset + 1), segment}, attribute);
}

std::vector<std::uint8_t> DumpMachine::dump(std::uint16_t port) {
  const std::size_t before = printers_.at(port).bytes.size();
  dump_screen(*pc_, settings, record_.engine);
  const std::vector<std::uint8_t>& all = printers_.at(port).bytes;
  return std::vector<std::uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

double DumpMachine::seconds() const {
  return std::chrono::duration<double>(pc_->now()).count();
}

}  // namespace huetrace
