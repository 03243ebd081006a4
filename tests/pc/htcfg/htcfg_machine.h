// SPDX-License-Identifier: MIT
// HTCFG on a virtual PC, alone or with HT resident on the same machine (or an older HT that only
// answers identify), driven by a script of keys and checks. A check runs when HTCFG next waits
// for a key, after every key before it has been handled; when the script is used up, HTCFG is
// stopped at its next wait. A check that HTCFG never reached because it ended first fails the
// test, unless it was queued with then_if_running.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/common/settings/settings_block.h"
#include "pc/ht/resident/resident_image.h"
#include "pc/htcfg/console.h"
#include "pc/htcfg/htcfg_state.h"
#include "platform/virtual/machine.h"

namespace huetrace::htcfg_test {

enum class Resident { none, current, old_version };

struct HtcfgOptions {
  Resident resident = Resident::none;
  SettingsBlock resident_settings = builtin_block;  // HT's block when HTCFG starts
  bool monochrome = false;
};

// A keystroke as the BIOS keyboard buffer holds it.
struct Keystroke {
  std::uint8_t scan_code = 0;
  std::uint8_t character = 0;
};

// The keystroke that gives `key`: a character as itself, an extended key as 0 and its scan code.
Keystroke keystroke_for(KeyCode key);

class HtcfgMachine {
 public:
  explicit HtcfgMachine(HtcfgOptions options = {});
  HtcfgMachine(const HtcfgMachine&) = delete;
  HtcfgMachine& operator=(const HtcfgMachine&) = delete;
  ~HtcfgMachine();

  // --- The script ----------------------------------------------------------------------------
  HtcfgMachine& press(KeyCode key);
  HtcfgMachine& press(std::initializer_list<KeyCode> keys);
  HtcfgMachine& press_raw(Keystroke keystroke);
  HtcfgMachine& type(std::string_view characters);
  HtcfgMachine& then(std::function<void()> check);
  // A check for the case that HTCFG is still running at that point; when it has ended, the check
  // is left out.
  HtcfgMachine& then_if_running(std::function<void()> check);

  // Runs HTCFG until it ends, or until it waits for a key after the script's end.
  void run();
  bool ended() const { return pc.program_end().has_value(); }
  std::uint8_t exit_status() const;

  // --- The screen ----------------------------------------------------------------------------
  std::uint8_t character(int col, int row) const;
  std::uint8_t attribute(int col, int row) const;
  std::string text(int col, int row, std::size_t length) const;
  std::vector<std::uint8_t> cells() const;  // the 4000 bytes of the text screen
  // Where the hardware cursor of page 0 is (row 25: hidden below the screen).
  std::pair<int, int> hardware_cursor() const;

  // --- Files of drive C: ---------------------------------------------------------------------
  void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::optional<std::vector<std::uint8_t>> file(const std::string& name) const;

  std::filesystem::path folder;
  Pc pc;
  ResidentImage* ht = nullptr;  // with Resident::current
  HtcfgState& htcfg;
  std::string standard_output;
  int bells = 0;
  std::uint32_t identify_tick = 0;  // the tick count when the older HT was asked who it is

 private:
  struct Step {
    std::optional<Keystroke> keystroke;
    std::function<void()> check;
    bool required;  // a check that must have run when HTCFG ends
  };
  void next_step();

  std::deque<Step> script_;
  std::uint16_t segment_;
};

// A settings block as a file holds it, its checksum in place.
std::vector<std::uint8_t> file_bytes(SettingsBlock block);

}  // namespace huetrace::htcfg_test
