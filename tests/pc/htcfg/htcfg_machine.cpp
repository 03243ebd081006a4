// SPDX-License-Identifier: MIT
#include "tests/pc/htcfg/htcfg_machine.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "pc/ht/installer/hook_handlers.h"
#include "pc/ht/resident/hot_key.h"
#include "pc/htcfg/htcfg_main.h"
#include "platform/pc_layout.h"

namespace huetrace::htcfg_test {
namespace {

namespace fs = std::filesystem;

// HTCFG stopped at a wait for a key after the script's end.
struct ScriptEnded {};

// The scan codes of the extended keys HTCFG knows, as a PC keyboard gives them.
constexpr std::array<std::pair<KeyCode, std::uint8_t>, 20> extended_scan_codes = {{
    {key::up, 0x48},   {key::down, 0x50}, {key::left, 0x4B},    {key::right, 0x4D},
    {key::home, 0x47}, {key::end, 0x4F},  {key::page_up, 0x49}, {key::page_down, 0x51},
    {key::f1, 0x3B},   {key::f2, 0x3C},   {key::f3, 0x3D},      {key::f4, 0x3E},
    {key::f5, 0x3F},   {key::f6, 0x40},   {key::f7, 0x41},      {key::f8, 0x42},
    {key::f9, 0x43},   {key::f10, 0x44},  {key::insert, 0x52},  {key::del, 0x53},
}};

// An HT of an older version: it answers identify with its own reply and nothing else.
struct OldHt {
  Vector previous;
  std::uint32_t* identify_tick = nullptr;
};

bool old_ht_service(Pc& pc, Registers& regs) {
  if (regs.ax != 0x3F3F)
    return true;
  const auto& old = own_record<OldHt>(pc);
  *old.identify_tick = tick_count(pc);
  regs.ax = 0x4342;
  return false;
}

// HT as its installer leaves it: the activation key applied, then its hooks.
ResidentImage& start_resident_ht(Pc& pc, const SettingsBlock& settings) {
  auto& ht = pc.start_program<ResidentImage>("");
  ht.settings = settings;
  apply_hot_key(ht);
  constexpr std::uint8_t ctrl_c_vector = 0x23;
  const Vector ctrl_c_before = get_vector(pc, ctrl_c_vector);
  hook_resident_handlers(pc, ResidentSetup{indos_address(pc), vpc::Dos::critical_error_flag, true,
                                           get_psp(pc), get_dta(pc)});
  set_vector(pc, ctrl_c_vector, ctrl_c_before);  // as DOS does when the installer ends
  return ht;
}

fs::path new_folder() {
  std::random_device random;
  fs::path folder = fs::temp_directory_path() / ("huetrace-htcfg-" + std::to_string(random()));
  fs::create_directories(folder);
  return folder;
}

MachineConfig config_for(const HtcfgOptions& options, const fs::path& folder) {
  MachineConfig config;
  config.monochrome = options.monochrome;
  config.dos_folder = folder;
  return config;
}

}  // namespace

Keystroke keystroke_for(KeyCode key) {
  if (key < 256)
    return Keystroke{0, static_cast<std::uint8_t>(key)};
  for (const auto& [code, scan_code] : extended_scan_codes) {
    if (code == key)
      return Keystroke{scan_code, 0};
  }
  throw std::invalid_argument("no keystroke gives key code " + std::to_string(key));
}

std::vector<std::uint8_t> file_bytes(SettingsBlock block) {
  block.checksum = settings_checksum(block);
  const SettingsBytes bytes = settings_bytes(block);
  return {bytes.begin(), bytes.end()};
}

HtcfgMachine::HtcfgMachine(HtcfgOptions options)
    : folder(new_folder()),
      pc(config_for(options, folder)),
      ht(options.resident == Resident::current ? &start_resident_ht(pc, options.resident_settings)
                                               : nullptr),
      htcfg([&]() -> HtcfgState& {
        if (options.resident == Resident::old_version) {
          auto& old = pc.start_program<OldHt>("");
          old.identify_tick = &identify_tick;
          old.previous = get_vector(pc, 0x16);
          set_vector(pc, 0x16, handler_vector(pc, old_ht_service, old.previous));
        }
        return pc.start_program<HtcfgState>("");
      }()),
      segment_(options.monochrome ? display::mono_text_segment : display::colour_text_segment) {
  pc.on_standard_output([this](std::span<const std::uint8_t> bytes) {
    standard_output.append(bytes.begin(), bytes.end());
  });
  pc.on_bell([this] { ++bells; });
  pc.add_wait_hook([this](Pc&) { next_step(); });
}

HtcfgMachine::~HtcfgMachine() {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

HtcfgMachine& HtcfgMachine::press(KeyCode key) {
  return press_raw(keystroke_for(key));
}

HtcfgMachine& HtcfgMachine::press(std::initializer_list<KeyCode> keys) {
  for (KeyCode key : keys)
    press(key);
  return *this;
}

HtcfgMachine& HtcfgMachine::press_raw(Keystroke keystroke) {
  script_.push_back(Step{keystroke, nullptr, false});
  return *this;
}

HtcfgMachine& HtcfgMachine::type(std::string_view characters) {
  for (char c : characters)
    press(static_cast<std::uint8_t>(c));
  return *this;
}

HtcfgMachine& HtcfgMachine::then(std::function<void()> check) {
  script_.push_back(Step{std::nullopt, std::move(check), true});
  return *this;
}

HtcfgMachine& HtcfgMachine::then_if_running(std::function<void()> check) {
  script_.push_back(Step{std::nullopt, std::move(check), false});
  return *this;
}

void HtcfgMachine::next_step() {
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.check) {
      step.check();
      continue;
    }
    pc.type_keystroke(step.keystroke->scan_code, step.keystroke->character);
    return;
  }
  throw ScriptEnded{};
}

void HtcfgMachine::run() {
  try {
    htcfg_main(pc, htcfg);
  } catch (const ScriptEnded&) {
    return;
  }
  const auto unrun = std::ranges::count_if(script_, [](const Step& step) { return step.required; });
  if (unrun != 0)
    ADD_FAILURE() << "HTCFG ended with " << unrun << " check(s) of the script not run";
}

std::uint8_t HtcfgMachine::exit_status() const {
  if (!pc.program_end())
    throw std::logic_error("HTCFG has not ended");
  return pc.program_end()->exit_code;
}

std::uint8_t HtcfgMachine::character(int col, int row) const {
  return pc.memory().read_byte(FarPtr{static_cast<std::uint16_t>((row * 80 + col) * 2), segment_});
}

std::uint8_t HtcfgMachine::attribute(int col, int row) const {
  return pc.memory().read_byte(
      FarPtr{static_cast<std::uint16_t>((row * 80 + col) * 2 + 1), segment_});
}

std::string HtcfgMachine::text(int col, int row, std::size_t length) const {
  std::string result;
  for (std::size_t i = 0; i < length; ++i)
    result.push_back(static_cast<char>(character(col + static_cast<int>(i), row)));
  return result;
}

std::vector<std::uint8_t> HtcfgMachine::cells() const {
  std::vector<std::uint8_t> bytes(4000);
  for (std::uint16_t i = 0; i < bytes.size(); ++i)
    bytes[i] = pc.memory().read_byte(FarPtr{i, segment_});
  return bytes;
}

std::pair<int, int> HtcfgMachine::hardware_cursor() const {
  const std::uint16_t position = pc.memory().read_word(FarPtr{0x0050, 0x0040});
  return {low_byte(position), high_byte(position)};
}

void HtcfgMachine::write_file(const std::string& name,
                              const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::vector<std::uint8_t>> HtcfgMachine::file(const std::string& name) const {
  std::ifstream in(folder / name, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace huetrace::htcfg_test
