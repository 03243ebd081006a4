// SPDX-License-Identifier: MIT
#include "pc/htcfg/settings_files.h"

#include "pc/common/screen/screen_text.h"
#include "pc/common/settings/settings_block.h"
#include "pc/htcfg/console.h"
#include "pc/htcfg/file_name_field.h"
#include "pc/htcfg/main_screen.h"
#include "pc/htcfg/resident_link.h"
#include "platform/services.h"

namespace huetrace {
namespace {

using namespace screen_code;

constexpr std::uint8_t file_name_column = 62;
constexpr std::uint8_t input_row = 19;
constexpr std::uint8_t output_row = 20;

// How long "Defaults loaded" and "Memory Updated" stand before HTCFG goes on: about a third of a
// second of the machine's clock, whatever the processor.
constexpr std::uint32_t message_pause_ticks = 6;

// Runs the file-name field of F5 or F6 with its key label highlighted meanwhile; true when the
// name was ended with Enter.
bool ask_file_name(Pc& pc, HtcfgState& htcfg, FunctionKey label, std::uint8_t row,
                   FileNameField& field) {
  paint_key_label(pc, htcfg, label, true);
  put(pc, htcfg,
      screen_text(set_attribute(attribute::typed_name), set_cursor_shape(CursorPreset::block),
                  show_cursor));
  const KeyCode ended_by = edit_file_name(pc, htcfg, file_name_column, row, field);
  put(pc, htcfg, hide_cursor);
  paint_key_label(pc, htcfg, label, false);
  return ended_by == key::enter;
}

}  // namespace

void set_defaults(HtcfgState& htcfg) {
  htcfg.work_block = default_block;
}

bool load_settings_file(Pc& pc, HtcfgState& htcfg) {
  const DosResult opened = open_file(pc, far_address(pc, htcfg.input_name.text.data()));
  if (!opened.ok) {
    show_message(pc, htcfg, "Can't load file !");
    return false;
  }
  // Cleared first, so a short file cannot borrow the rest of an earlier load: its missing bytes
  // are zero and the magic or checksum check refuses it.
  htcfg.load_buffer = SettingsBlock{};
  read_file(pc, opened.value, far_address(pc, &htcfg.load_buffer), settings_size);
  const bool valid = is_valid_settings_file(htcfg.load_buffer, SettingsReader::utility);
  if (valid) {
    htcfg.work_block = htcfg.load_buffer;
    show_message(pc, htcfg, "Loaded !");
  } else {
    show_message(pc, htcfg, "Invalid CFG file !");
  }
  close_file(pc, opened.value);
  return valid;
}

bool save_settings_file(Pc& pc, HtcfgState& htcfg) {
  htcfg.work_block.checksum = settings_checksum(htcfg.work_block);
  const DosResult created = create_file(pc, far_address(pc, htcfg.output_name.text.data()));
  if (!created.ok) {
    show_message(pc, htcfg, "Can't save file !");
    return false;
  }
  const DosResult written =
      write_file(pc, created.value, far_address(pc, &htcfg.work_block), settings_size);
  // A short write is a full disk; the file layer then keeps the file this one would replace.
  const DosResult closed = close_file(pc, created.value);
  if (!written.ok || written.value != settings_size || !closed.ok) {
    show_message(pc, htcfg, "Can't save file !");
    return false;
  }
  show_message(pc, htcfg, "Saved !");
  return true;
}

void load_command(Pc& pc, HtcfgState& htcfg) {
  clear_message(pc, htcfg);
  if (ask_file_name(pc, htcfg, FunctionKey::f5, input_row, htcfg.input_name) &&
      load_settings_file(pc, htcfg)) {
    repaint_panels(pc, htcfg);
  }
}

void save_command(Pc& pc, HtcfgState& htcfg) {
  clear_message(pc, htcfg);
  if (ask_file_name(pc, htcfg, FunctionKey::f6, output_row, htcfg.output_name) &&
      save_settings_file(pc, htcfg)) {
    htcfg.unsaved_changes = flag_clear;
  }
}

void defaults_command(Pc& pc, HtcfgState& htcfg) {
  clear_message(pc, htcfg);
  paint_key_label(pc, htcfg, FunctionKey::f9, true);
  show_message(pc, htcfg, "Are you Sure ?");
  const KeyCode answer = read_key(pc);
  if (is_yes(answer)) {
    show_message(pc, htcfg, "Defaults loaded");
    set_defaults(htcfg);
    wait_ticks(pc, message_pause_ticks);
  } else {
    clear_message(pc, htcfg);
  }
  repaint_panels(pc, htcfg);
}

void update_command(Pc& pc, HtcfgState& htcfg) {
  clear_message(pc, htcfg);
  paint_key_label(pc, htcfg, FunctionKey::f10, true);
  if (resident_link::identify(pc) == current_reply) {
    htcfg.unsaved_changes = flag_clear;
    resident_link::put_settings(pc, htcfg.work_block);
    show_message(pc, htcfg, "\aMemory Updated");
    wait_ticks(pc, message_pause_ticks);
  } else {
    show_message(pc, htcfg, "HUETRACE not resident");
  }
  paint_key_label(pc, htcfg, FunctionKey::f10, false);
}

}  // namespace huetrace
