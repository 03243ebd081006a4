// SPDX-License-Identifier: MIT
#include "pc/htcfg/option_panel.h"

#include <array>

#include "pc/common/screen/screen_text.h"
#include "pc/htcfg/console.h"
#include "pc/htcfg/dispatch.h"
#include "pc/htcfg/main_screen.h"
#include "pc/htcfg/screen_line.h"
#include "platform/pc_layout.h"

namespace huetrace {
namespace {

// How an option's value reads on its line.
enum class Shown : std::uint8_t {
  number,         // %d and a space
  number_width2,  // %-2d
  yes_if_set,     // "Yes" or "No "
  yes_if_clear,
  hot_key_label,  // %s and a space
};

// What "+" and "-" do to it.
enum class Step : std::uint8_t {
  magnify_sequence,  // to the next value of 1, 2, 3, 4, 6 in the key's direction
  flip_bit,          // both keys flip the bit
  count,             // one up to `highest`, one down to 0
};

struct OptionLine {
  std::uint8_t row;
  const char* label;  // the line up to its value
  Shown shown;
  Step step;
  std::uint8_t SettingsBlock::*field;
  std::uint8_t bit = 0;     // for flip_bit
  std::int8_t highest = 0;  // for count
};

// clang-format off
constexpr std::array<OptionLine, option_count> option_lines = {{
    {7,  " Magnify      X : ", Shown::number,        Step::magnify_sequence, &SettingsBlock::magnify},
    {8,  " Black/White inv: ", Shown::yes_if_set,    Step::flip_bit, &SettingsBlock::options, option::bw_invert},
    {9,  " Landscape      : ", Shown::yes_if_set,    Step::flip_bit, &SettingsBlock::options, option::landscape},
    {10, " LPTx:          : ", Shown::number_width2, Step::count,    &SettingsBlock::lpt_port, 0, printer_port_count - 1},
    {11, " 132 Col Printer: ", Shown::yes_if_set,    Step::flip_bit, &SettingsBlock::options, option::wide_printer},
    {12, " Print Header   : ", Shown::yes_if_clear,  Step::flip_bit, &SettingsBlock::options, option::no_header},
    {13, " CGA Inverse    : ", Shown::number,        Step::count,    &SettingsBlock::cga_inverse, 0, 7},
    {14, " EGA Inverse    : ", Shown::number,        Step::count,    &SettingsBlock::ega_inverse, 0, 7},
    {15, " Activate Key   :",  Shown::hot_key_label, Step::count,    &SettingsBlock::hot_key, 0, 3},
}};
// clang-format on

constexpr std::uint8_t option_column = 5;

// The activation keys by `hot_key`; a value past them has no key.
constexpr std::array<const char*, 4> hot_key_labels = {"CTRL", "LSHF", "RSHF", " ALT"};
constexpr const char* unknown_hot_key = "????";

constexpr std::array<std::int8_t, 5> magnify_sequence = {1, 2, 3, 4, 6};

// Values come from files and the resident copy unchecked; bounds read them as signed bytes.
constexpr std::int8_t as_signed(std::uint8_t value) {
  return static_cast<std::int8_t>(value);
}

std::uint8_t next_magnify(std::uint8_t value, bool up) {
  const std::int8_t current = as_signed(value);
  if (up) {
    for (std::int8_t step : magnify_sequence) {
      if (step > current)
        return static_cast<std::uint8_t>(step);
    }
  } else {
    for (auto step = magnify_sequence.rbegin(); step != magnify_sequence.rend(); ++step) {
      if (*step < current)
        return static_cast<std::uint8_t>(*step);
    }
  }
  return value;
}

std::uint8_t counted(std::uint8_t value, bool up, std::int8_t highest) {
  const std::int8_t current = as_signed(value);
  if (up && current < highest)
    return static_cast<std::uint8_t>(value + 1);
  if (!up && current > 0)
    return static_cast<std::uint8_t>(value - 1);
  return value;
}

void add_value(ScreenLine& line, const OptionLine& option, std::uint8_t value) {
  switch (option.shown) {
    case Shown::number:
      line.add_decimal(as_signed(value)).add(" ");
      break;
    case Shown::number_width2:
      line.add_decimal(as_signed(value), 2);
      break;
    case Shown::yes_if_set:
    case Shown::yes_if_clear: {
      const bool set = (value & option.bit) != 0;
      line.add(set == (option.shown == Shown::yes_if_set) ? "Yes" : "No ");
      break;
    }
    case Shown::hot_key_label:
      line.add(value < hot_key_labels.size() ? hot_key_labels[value] : unknown_hot_key).add(" ");
      break;
  }
}

void leave_or_stay(Pc& pc, HtcfgState& htcfg, bool& leaving) {
  if (htcfg.unsaved_changes != flag_set) {
    leaving = true;
    return;
  }
  show_message(pc, htcfg, "EXIT: Lose changes ?");
  const KeyCode answer = read_key(pc);
  if (is_yes(answer)) {
    leaving = true;
    return;
  }
  htcfg.current_option = 0;
  clear_message(pc, htcfg);
}

// One option's edit loop: "+" and "-" change it; any other key ends the loop and is dispatched.
void handle_option(Pc& pc, HtcfgState& htcfg, std::uint8_t index) {
  for (;;) {
    paint_option(pc, htcfg, index, true);
    const KeyCode key = read_key(pc);
    if (key == key::plus || key == key::minus) {
      // Set also when the value is at its bound and stays.
      htcfg.unsaved_changes = flag_set;
      change_option(htcfg.work_block, index, key == key::plus);
      continue;
    }
    paint_option(pc, htcfg, index, false);
    dispatch_key(pc, htcfg, key);
    return;
  }
}

}  // namespace

void paint_option(Pc& pc, HtcfgState& htcfg, std::uint8_t index, bool highlighted) {
  using namespace screen_code;
  const OptionLine& option = option_lines[index];
  ScreenLine line;
  line.add(move_to(option_column, option.row))
      .add(set_attribute(highlighted ? attribute::highlighted : attribute::item))
      .add(option.label);
  add_value(line, option, htcfg.work_block.*option.field);
  put(pc, htcfg, line);
}

void change_option(SettingsBlock& block, std::uint8_t index, bool up) {
  const OptionLine& option = option_lines[index];
  std::uint8_t& value = block.*option.field;
  switch (option.step) {
    case Step::magnify_sequence:
      value = next_magnify(value, up);
      break;
    case Step::flip_bit:
      value = static_cast<std::uint8_t>(value ^ option.bit);
      break;
    case Step::count:
      value = counted(value, up, option.highest);
      break;
  }
}

void option_panel(Pc& pc, HtcfgState& htcfg) {
  paint_option(pc, htcfg, 0, true);
  bool leaving = false;
  while (!leaving) {
    if (htcfg.current_option == leave_requested) {
      leave_or_stay(pc, htcfg, leaving);
    } else if (htcfg.current_option >= 0 && htcfg.current_option < option_count) {
      const auto index = static_cast<std::uint8_t>(htcfg.current_option);
      handle_option(pc, htcfg, index);
    }
  }
}

}  // namespace huetrace
