// SPDX-License-Identifier: MIT
#include "pc/ht/installer/installer.h"

#include <span>

#include "pc/common/dos/dos_flags.h"
#include "pc/common/settings/settings_block.h"
#include "pc/ht/installer/hook_handlers.h"
#include "pc/ht/installer/installer_messages.h"
#include "pc/ht/resident/hot_key.h"
#include "pc/ht/resident/resident_image.h"
#include "pc/ht/resident/service.h"
#include "platform/ascii.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

// The title stays up for about a second before the installer asks for a resident copy.
constexpr std::uint16_t title_pause_ticks = 18;
// Passes of the delay loop between two readings of the tick count while waiting: about a
// millisecond, far below a tick, and long enough that a host can sleep through it.
constexpr std::uint16_t tick_poll_passes = 1000;

namespace command_tail {
constexpr std::uint16_t area_size = 0x80;  // the length byte and up to 127 characters
constexpr std::uint8_t space = ' ';
}  // namespace command_tail

namespace dos_major {
constexpr std::uint8_t first_with_handles = 2;  // DOS 1 answers the version call with 0
constexpr std::uint8_t first_dos3 = 3;
}  // namespace dos_major

void say(Pc& pc, Installer& installer, const InstallMessage& message) {
  show_message(pc, installer.writer, installer.lines, message);
}

void draw_message_box(Pc& pc, Installer& installer) {
  put_text(pc, installer.writer, message_box);
}

// "Press <label> twice" from the banner, and how to use it.
void show_activation_line(Pc& pc, ResidentImage& image) {
  const std::span<const char> banner_text(image.banner.data(), image.banner.size() - 1);
  say(pc, image.installer,
      InstallMessage{.at = installer_message::activation_line_at,
                     .text = banner_text.subspan(banner_press_start)});
  say(pc, image.installer, installer_message::activation_line_end);
}

void leave(Pc& pc, Installer& installer, std::uint8_t exit_code) {
  exit_screen(pc, installer.writer);
  terminate(pc, exit_code);
}

// The tick count's low word; the wait ends once it reaches the target, and a target that wraps
// past 65535 ends it at once.
void wait_ticks(Pc& pc, std::uint16_t ticks) {
  const auto target = static_cast<std::uint16_t>(read_word(pc, bios_data::tick_count_low) + ticks);
  while (target > read_word(pc, bios_data::tick_count_low))
    delay_loop(pc, tick_poll_passes);
}

// The reply word of a resident HT, or whatever the BIOS leaves in AX when there is none.
std::uint16_t identify(Pc& pc) {
  Registers regs = call_registers(pc);
  regs.ax = service_function::identify;
  interrupt(pc, 0x16, regs);
  return regs.ax;
}

void transfer_settings(Pc& pc, std::uint16_t function, SettingsBlock& block) {
  Registers regs = call_registers(pc);
  const FarPtr at = far_address(pc, &block);
  regs.ax = function;
  regs.ds = at.segment;
  regs.si = at.offset;
  interrupt(pc, 0x16, regs);
}

// The file's 42 bytes go straight over the installer's settings block, which becomes the resident
// one; a file that fails leaves the program anyway.
bool read_settings_file(Pc& pc, ResidentImage& image) {
  Installer& installer = image.installer;
  draw_message_box(pc, installer);
  say(pc, installer, installer_message::loading);
  // The buffer holds only the start of a longer name, which could be the name of another file.
  if (installer.name == CommandLineName::too_long)
    return false;
  const DosResult opened = open_file(pc, far_address(pc, installer.file_name.data()));
  if (!opened.ok)
    return false;
  installer.file_handle = opened.value;
  const DosResult read =
      read_file(pc, installer.file_handle, far_address(pc, &image.settings), image.settings_length);
  close_file(pc, installer.file_handle);
  if (!read.ok || !is_valid_settings_file(image.settings, SettingsReader::installer))
    return false;
  say(pc, installer, installer_message::file_ok);
  return true;
}

// A current copy is resident: it gets the file's settings, if a file was named, and the line
// shows its activation key, which may not be the one this copy would have had.
void update_resident_copy(Pc& pc, ResidentImage& image) {
  Installer& installer = image.installer;
  if (installer.name == CommandLineName::none) {
    draw_message_box(pc, installer);
    say(pc, installer, installer_message::already_loaded);
  } else {
    transfer_settings(pc, service_function::put_settings, image.settings);
    say(pc, installer, installer_message::updated);
  }
  transfer_settings(pc, service_function::get_settings, image.settings);
  apply_hot_key(image);
  show_activation_line(pc, image);
  leave(pc, installer, installer_exit::already_resident);
}

// The BIOS's configuration table (int 15h AH=C0h) tells whether its keyboard interrupt calls the
// keyboard intercept; a BIOS without the table answers with carry set or AH not 0.
bool bios_has_keyboard_intercept(Pc& pc) {
  constexpr std::uint8_t get_configuration = 0xC0;
  constexpr std::uint16_t feature_byte_at = 5;
  constexpr std::uint8_t calls_keyboard_intercept = 0x10;
  Registers regs = call_registers(pc);
  regs.set_ah(get_configuration);
  regs.set_carry(true);
  interrupt(pc, 0x15, regs);
  return !regs.carry() && regs.ah() == 0 &&
         (read_byte(pc, regs.es_bx().plus(feature_byte_at)) & calls_keyboard_intercept) != 0;
}

void install_resident(Pc& pc, ResidentImage& image) {
  Installer& installer = image.installer;
  const DosVersion version = dos_version(pc);
  if (version.major < dos_major::first_with_handles) {
    say(pc, installer, installer_message::dos_too_old);
    exit_screen(pc, installer.writer);
    terminate_old_style(pc);  // the only way DOS 1 has
    return;
  }
  const DosFlags dos_flags = find_dos_flags(pc, version);
  if (!dos_flags.found) {
    say(pc, installer, installer_message::dos_not_recognised);
    leave(pc, installer, installer_exit::dos_not_recognised);
    return;
  }
  const std::uint16_t own_psp = get_psp(pc);
  const FarPtr own_dta = get_dta(pc);
  hook_resident_handlers(pc, ResidentSetup{dos_flags.indos, dos_flags.critical_error,
                                           version.major >= dos_major::first_dos3, own_psp, own_dta,
                                           bios_has_keyboard_intercept(pc)});
  draw_message_box(pc, installer);
  say(pc, installer, installer_message::installed);
  show_activation_line(pc, image);
  free_memory(pc, read_word(pc, FarPtr{psp::environment_segment, installer.psp}));
  exit_screen(pc, installer.writer);
  stay_resident(pc, resident_paragraphs, installer_exit::installed);
}

}  // namespace

void parse_command_line(Pc& pc, Installer& installer) {
  const FarPtr tail{psp::command_tail, installer.psp};
  installer.name = CommandLineName::none;
  installer.file_name[0] = '\0';
  if (read_byte(pc, tail) == 0)
    return;
  std::uint16_t at = 1;
  while (at < command_tail::area_size && read_byte(pc, tail.plus(at)) == command_tail::space)
    ++at;
  if (at == command_tail::area_size || read_byte(pc, tail.plus(at)) == ascii::carriage_return)
    return;
  installer.name = CommandLineName::given;
  std::uint8_t length = 0;
  for (; at < command_tail::area_size; ++at) {
    const std::uint8_t character = read_byte(pc, tail.plus(at));
    if (character == ascii::carriage_return || character == command_tail::space)
      break;
    if (length == file_name_capacity) {
      installer.name = CommandLineName::too_long;
      break;
    }
    installer.file_name[length++] = static_cast<char>(character);
  }
  installer.file_name[length] = '\0';
}

void install_ht(Pc& pc, MessageLines lines) {
  auto& image = own_record<ResidentImage>(pc);
  Installer& installer = image.installer;
  installer.lines = lines;
  // HT is one segment that begins with its PSP.
  installer.psp = far_address(pc, &image).segment;
  parse_command_line(pc, installer);
  screen_init(pc, installer.writer, WriterForm::installer);
  put_text(pc, installer.writer, title_screen);

  if (installer.name != CommandLineName::none && !read_settings_file(pc, image)) {
    draw_message_box(pc, installer);
    say(pc, installer, installer_message::invalid_file);
    leave(pc, installer, installer_exit::invalid_file);
    return;
  }
  apply_hot_key(image);
  wait_ticks(pc, title_pause_ticks);

  switch (identify(pc)) {
    case old_reply:  // an older HT: it is told nothing
      say(pc, installer, installer_message::already_loaded);
      leave(pc, installer, installer_exit::already_resident);
      return;
    case current_reply:
      update_resident_copy(pc, image);
      return;
    default:
      install_resident(pc, image);
      return;
  }
}

}  // namespace huetrace
