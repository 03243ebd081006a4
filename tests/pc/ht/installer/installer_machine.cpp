// SPDX-License-Identifier: MIT
#include "tests/pc/ht/installer/installer_machine.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "pc/ht/installer/installer.h"
#include "platform/pc_layout.h"

namespace huetrace::testing {
namespace {

// Sits below every copy of HT on int 21h and int 16h and records what reaches it.
struct ProbeProgram {
  Vector previous_dos, previous_keyboard;
  InstallerMachine* host = nullptr;
};

constexpr std::uint16_t identify = 0x3F3F, put_settings = 0x5544, get_settings = 0x5354;

bool dos_probe(Pc& pc, Registers& regs) {
  own_record<ProbeProgram>(pc).host->dos_calls.push_back(DosCall{regs.ah(), regs.al(), regs});
  return true;
}

bool keyboard_probe(Pc& pc, Registers& regs) {
  if (regs.ax == identify) {
    own_record<ProbeProgram>(pc).host->ticks_at_identify.push_back(
        read_word(pc, bios_data::tick_count_low));
  }
  return true;
}

bool old_ht_service(Pc& pc, Registers& regs) {
  switch (regs.ax) {
    case identify:
      regs.ax = 0x4342;
      return false;
    case put_settings:
    case get_settings:
      ++own_record<OldHt>(pc).settings_calls;
      return false;
    default:
      return true;
  }
}

MachineConfig config_for(const InstallerOptions& options, const std::filesystem::path& folder) {
  MachineConfig config;
  config.dos_version = options.dos;
  config.dos_critical_error_pattern = options.dos_critical_error_pattern;
  config.dos_swappable_area = options.swappable_area;
  config.monochrome = options.monochrome;
  config.dos_folder = folder;
  return config;
}

std::filesystem::path new_folder() {
  std::random_device random;
  auto folder = std::filesystem::temp_directory_path() /
                ("huetrace-installer-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

InstallerMachine::InstallerMachine(InstallerOptions options)
    : folder_(new_folder()), pc(config_for(options, folder_)) {
  bios_cursor_end_line_ = low_byte(pc.memory().read_word(bios_data::cursor_shape));
  auto& probe = pc.start_program<ProbeProgram>("");
  probe.host = this;
  probe.previous_dos = get_vector(pc, 0x21);
  set_vector(pc, 0x21, handler_vector(pc, dos_probe, probe.previous_dos));
  probe.previous_keyboard = get_vector(pc, 0x16);
  set_vector(pc, 0x16, handler_vector(pc, keyboard_probe, probe.previous_keyboard));
  pc.on_bell([this] { bells.push_back(last_->installer.writer.state.cursor); });
}

InstallerMachine::~InstallerMachine() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void InstallerMachine::put_file(const std::string& name,
                                const std::vector<std::uint8_t>& bytes) const {
  std::ofstream(folder_ / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

OldHt& InstallerMachine::install_old_ht() {
  auto& old = pc.start_program<OldHt>("");
  old.previous = get_vector(pc, 0x16);
  set_vector(pc, 0x16, handler_vector(pc, old_ht_service, old.previous));
  return old;
}

ProgramEnd InstallerMachine::run(std::string_view tail, MessageLines lines) {
  dos_calls.clear();
  bells.clear();
  last_ = &pc.start_program<ResidentImage>(tail);
  last_psp_ = pc.current_psp();
  install_ht(pc, lines);
  if (!pc.program_end())
    throw std::logic_error("ht returned without ending the program");
  return *pc.program_end();
}

std::uint8_t InstallerMachine::character(std::uint8_t col, std::uint8_t row) const {
  return pc.memory().read_byte(
      FarPtr{cell_offset({col, row}), last_->installer.writer.video_segment});
}

std::uint8_t InstallerMachine::attribute(std::uint8_t col, std::uint8_t row) const {
  return pc.memory().read_byte(FarPtr{static_cast<std::uint16_t>(cell_offset({col, row}) + 1),
                                      last_->installer.writer.video_segment});
}

std::string InstallerMachine::text(std::uint8_t col, std::uint8_t row, std::size_t length) const {
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text.push_back(static_cast<char>(character(static_cast<std::uint8_t>(col + i), row)));
  return text;
}

std::vector<std::uint8_t> InstallerMachine::attributes(std::uint8_t col, std::uint8_t row,
                                                       std::size_t length) const {
  std::vector<std::uint8_t> attributes;
  for (std::size_t i = 0; i < length; ++i)
    attributes.push_back(attribute(static_cast<std::uint8_t>(col + i), row));
  return attributes;
}

CursorPosition InstallerMachine::hardware_cursor() const {
  constexpr FarPtr page_0_cursor{0x0050, 0x0040};
  const std::uint16_t position = pc.memory().read_word(page_0_cursor);
  return CursorPosition{low_byte(position), high_byte(position)};
}

std::uint16_t InstallerMachine::cursor_shape() const {
  return pc.memory().read_word(bios_data::cursor_shape);
}

std::array<Vector, 256> InstallerMachine::vectors() const {
  std::array<Vector, 256> table;
  for (std::uint16_t i = 0; i < table.size(); ++i) {
    const FarPtr slot{static_cast<std::uint16_t>(i * 4), 0};
    table[i] = Vector{FarPtr{pc.memory().read_word(slot), pc.memory().read_word(slot.plus(2))}};
  }
  return table;
}

void expect_message(const InstallerMachine& machine, std::uint8_t col, std::uint8_t row,
                    const std::string& text, std::uint8_t attribute) {
  EXPECT_EQ(machine.text(col, row, text.size()), text) << "at " << +col << ", " << +row;
  EXPECT_EQ(machine.attributes(col, row, text.size()),
            std::vector<std::uint8_t>(text.size(), attribute))
      << "attributes of \"" << text << "\"";
}

std::vector<std::uint8_t> block_bytes(const SettingsBlock& block) {
  const SettingsBytes bytes = settings_bytes(block);
  return {bytes.begin(), bytes.end()};
}

// Checksum by the rule: 0xAA plus bytes 1 to 41, modulo 256.
SettingsBlock valid_file_block(std::uint8_t hot_key) {
  SettingsBlock block = builtin_block;
  block.hot_key = hot_key;
  block.magnify = 3;
  block.lpt_port = 1;
  SettingsBytes bytes = settings_bytes(block);
  std::uint8_t sum = 0xAA;
  for (std::size_t i = 1; i < bytes.size(); ++i)
    sum = static_cast<std::uint8_t>(sum + bytes[i]);
  bytes[0] = sum;
  return settings_from_bytes(bytes);
}

}  // namespace huetrace::testing
