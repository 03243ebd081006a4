// A machine to dump on: a virtual PC with a screen in a given mode and a printer that records what
// it is given, plus the engine's record and a settings block.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/settings/settings_block.h"
#include "resident/dump/dump_engine.h"
#include "resident/dump/private/dump.h"

namespace huetrace {

class DumpMachine {
 public:
  DumpMachine();
  ~DumpMachine();

  // Sets the BIOS video mode (bit 7 as the BIOS reports it) and the active display page.
  void set_mode(std::uint8_t reported_mode, std::uint8_t active_page = 0);
  void put_pixel(std::uint16_t column, std::uint16_t row, std::uint8_t colour,
                 std::uint8_t page = 0);
  // One text cell, at the display segment of `segment` (0xB800 or 0xB000).
  void put_cell(std::uint16_t segment, std::uint16_t offset, std::uint8_t character,
                std::uint8_t attribute);

  // The printer on `port` refuses the next `times` offers of a byte (time-out), then takes them.
  void refuse_offers(std::uint16_t port, int times);
  // The printer on `port` never takes a byte.
  void refuse_every_offer(std::uint16_t port);

  // Runs one dump with the machine's settings; returns what the printer on `port` received.
  std::vector<std::uint8_t> dump(std::uint16_t port = 0);
  // What the printer on `port` has received so far.
  std::vector<std::uint8_t> printed(std::uint16_t port = 0) const;
  // Seconds of machine time since the machine started.
  double seconds() const;

  Pc& pc();
  DumpEngine& engine() { return *engine_; }
  // The resident settings the dump reads in place; starts as HT's built-in block.
  SettingsBlock settings = builtin_block;
  // A Dump over this machine for the channel's functions.
  Dump channel() { return Dump{pc(), settings, *engine_}; }

 private:
  struct Machine;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<DumpEngine> engine_ = std::make_unique<DumpEngine>();
};

}  // namespace huetrace
