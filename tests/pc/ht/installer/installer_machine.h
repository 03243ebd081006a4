// SPDX-License-Identifier: MIT
// A virtual PC to run `ht` on, once or several times in a row, with a folder of settings files as
// drive C:. It records what the installer does that a user or DOS sees: the DOS calls it makes,
// the bells it rings, the screen and the cursor it leaves, and how the program ended.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "pc/ht/resident/resident_image.h"
#include "platform/virtual/machine.h"

namespace huetrace::testing {

struct InstallerOptions {
  DosVersion dos{3, 30};
  bool dos_critical_error_pattern = true;
  SwappableAreaAnswer swappable_area = SwappableAreaAnswer::like_dosbox;
  bool monochrome = false;
};

// A DOS with neither way to its critical-error byte.
inline constexpr InstallerOptions unfamiliar_dos{.dos_critical_error_pattern = false,
                                                 .swappable_area = SwappableAreaAnswer::none};

// One int 21h call as it reached DOS, below every copy of HT.
struct DosCall {
  std::uint8_t ah = 0, al = 0;
  Registers regs;
};

// An HT of an older version: its int 16h answers `identify` with "CB" and counts the settings
// calls it gets, which it does not serve.
struct OldHt {
  Vector previous;
  std::uint32_t settings_calls = 0;
};

class InstallerMachine {
  std::filesystem::path folder_;  // drive C:, made before the machine that uses it

 public:
  explicit InstallerMachine(InstallerOptions options = {});
  InstallerMachine(const InstallerMachine&) = delete;
  InstallerMachine& operator=(const InstallerMachine&) = delete;
  ~InstallerMachine();

  void put_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  OldHt& install_old_ht();

  // Runs `ht` with this command tail to its end, and says how it ended.
  ProgramEnd run(std::string_view tail, MessageLines lines = {});
  ResidentImage& last() const { return *last_; }
  std::uint16_t last_psp() const { return last_psp_; }

  // The screen as the installer's writer left it, in the segment it wrote to.
  std::uint8_t character(std::uint8_t col, std::uint8_t row) const;
  std::uint8_t attribute(std::uint8_t col, std::uint8_t row) const;
  std::string text(std::uint8_t col, std::uint8_t row, std::size_t length) const;
  std::vector<std::uint8_t> attributes(std::uint8_t col, std::uint8_t row,
                                       std::size_t length) const;
  CursorPosition hardware_cursor() const;
  std::uint16_t cursor_shape() const;
  std::uint8_t bios_cursor_end_line_at_start() const { return bios_cursor_end_line_; }

  std::array<Vector, 256> vectors() const;
  std::vector<std::uint16_t> ticks_at_identify;  // low tick word at each identify call
  std::vector<DosCall> dos_calls;                // of the last run
  std::vector<CursorPosition> bells;             // the writer's cursor at each bell, last run
  Pc pc;

 private:
  ResidentImage* last_ = nullptr;
  std::uint16_t last_psp_ = 0;
  std::uint8_t bios_cursor_end_line_ = 0;
};

// `text` at (col, row) in `attribute`.
void expect_message(const InstallerMachine& machine, std::uint8_t col, std::uint8_t row,
                    const std::string& text, std::uint8_t attribute = 0x17);

// The 42 bytes of a settings block, and a file of them that HT's installer accepts.
std::vector<std::uint8_t> block_bytes(const SettingsBlock& block);
SettingsBlock valid_file_block(std::uint8_t hot_key);

}  // namespace huetrace::testing
