// SPDX-License-Identifier: MIT
#include "pc/htcfg/dispatch.h"

#include "pc/htcfg/colour_editor.h"
#include "pc/htcfg/help_screen.h"
#include "pc/htcfg/main_screen.h"
#include "pc/htcfg/option_panel.h"
#include "pc/htcfg/settings_files.h"

namespace huetrace {
namespace {

constexpr std::int16_t first_option = 0;
constexpr std::int16_t last_option = option_count - 1;

}  // namespace

bool run_command_key(Pc& pc, HtcfgState& htcfg, KeyCode key) {
  switch (key) {
    case key::f1:
      show_help(pc, htcfg);
      return true;
    case key::f5:
      load_command(pc, htcfg);
      return true;
    case key::f6:
      save_command(pc, htcfg);
      return true;
    case key::f9:
      defaults_command(pc, htcfg);
      return true;
    case key::f10:
      update_command(pc, htcfg);
      return true;
    default:
      return false;
  }
}

void dispatch_key(Pc& pc, HtcfgState& htcfg, KeyCode key) {
  clear_message(pc, htcfg);
  std::int16_t& option = htcfg.current_option;
  switch (key) {
    case key::escape:
      option = leave_requested;
      break;
    case key::up:
      option = option == first_option ? last_option : static_cast<std::int16_t>(option - 1);
      break;
    case key::down:
      option = option == last_option ? first_option : static_cast<std::int16_t>(option + 1);
      break;
    case key::home:
    case key::page_up:
      option = first_option;
      break;
    case key::end:
    case key::page_down:
      option = last_option;
      break;
    case key::f2:
      colour_editor(pc, htcfg);
      break;
    default:
      run_command_key(pc, htcfg, key);
      break;
  }
}

}  // namespace huetrace
