// SPDX-License-Identifier: MIT
// A machine to dump on: a virtual PC running a program whose record holds the resident settings
// and the engine, as HT's resident image does, with a screen in a given mode and printers that
// record what they are given.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/common/settings/settings_block.h"
#include "pc/ht/dump/dump_engine.h"
#include "pc/ht/dump/private/dump.h"
#include "platform/virtual/machine.h"

namespace huetrace {

// Takes every byte, except that it refuses a number of offers first, or every offer.
class RecordingPrinter : public PrinterSink {
 public:
  bool take(std::uint8_t byte) override;
  std::vector<std::uint8_t> bytes;
  long refusals_left = 0;  // negative: refuses for ever
};

class DumpMachine {
 public:
  DumpMachine();

  // Makes the BIOS report `reported_mode` (bit 7 included) and `active_page`. Modes the display
  // adapter has are set on it; for the others a hook answers the get-mode call.
  void set_mode(std::uint8_t reported_mode, std::uint8_t active_page = 0);
  void put_pixel(std::uint16_t column, std::uint16_t row, std::uint8_t colour,
                 std::uint8_t page = 0);
  // One text cell at `offset` of display segment `segment`.
  void put_cell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                std::uint8_t attribute);

  // The printer on `port` refuses its next `times` offers (a time-out each), then takes bytes.
  void refuse_offers(std::uint16_t port, long times) { printers_.at(port).refusals_left = times; }
  void refuse_every_offer(std::uint16_t port) { printers_.at(port).refusals_left = -1; }

  // Runs one dump; returns what the printer on `port` received during it.
  std::vector<std::uint8_t> dump(std::uint16_t port = 0);
  // Everything the printer on `port` has received.
  const std::vector<std::uint8_t>& printed(std::uint16_t port = 0) const {
    return printers_.at(port).bytes;
  }
  // Machine time in seconds.
  double seconds() const;

  Pc& pc() { return *pc_; }
  DumpEngine& engine() { return record_.engine; }
  // A Dump over this machine, for the channel's functions.
  Dump channel() { return Dump{*pc_, settings, record_.engine}; }

  struct Record {
    SettingsBlock settings = builtin_block;
    DumpEngine engine;
    Vector previous_video;
    std::uint8_t reported_mode = 0;
    std::uint8_t reported_page = 0;
  };

 private:
  std::unique_ptr<Pc> pc_ = std::make_unique<Pc>();
  Record& record_;
  std::array<RecordingPrinter, 3> printers_;

 public:
  // The resident settings the dump reads in place; they start as HT's built-in block.
  SettingsBlock& settings;
};

}  // namespace huetrace
