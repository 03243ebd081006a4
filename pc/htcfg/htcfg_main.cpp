// SPDX-License-Identifier: MIT
#include "pc/htcfg/htcfg_main.h"

#include "pc/common/screen/screen_text.h"
#include "pc/common/screen/screen_writer.h"
#include "pc/htcfg/console.h"
#include "pc/htcfg/main_screen.h"
#include "pc/htcfg/option_panel.h"
#include "pc/htcfg/resident_link.h"
#include "pc/htcfg/settings_files.h"
#include "platform/services.h"

namespace huetrace {
namespace {

namespace exit_status {
inline constexpr std::uint8_t normal = 0;
inline constexpr std::uint8_t old_version_resident = 1;
}  // namespace exit_status

constexpr std::uint16_t title_page_seconds = 1;

void set_up_screen(Pc& pc, HtcfgState& htcfg) {
  using namespace screen_code;
  screen_init(pc, htcfg.writer, WriterForm::utility);
  // The writer starts with the normal attribute, the full window and its cursor hidden at the
  // top left; the screen is blanked only by a change of mode, so it is blanked here.
  put(pc, htcfg, screen_text(home, clear_rows(text_screen::rows)));
}

}  // namespace

void htcfg_main(Pc& pc, HtcfgState& htcfg) {
  set_up_screen(pc, htcfg);
  draw_title_page(pc, htcfg);
  wait_seconds(pc, title_page_seconds);

  const std::uint16_t reply = resident_link::identify(pc);
  if (reply == old_reply) {
    // The title page stays: nothing has been edited.
    write_standard_output(pc, htcfg, "Old version of KROMEX ! - Cant config it\n");
    terminate(pc, exit_status::old_version_resident);
    return;
  }
  if (reply == current_reply) {
    resident_link::get_settings(pc, htcfg.work_block);
  } else {
    set_defaults(htcfg);
  }

  draw_main_screen(pc, htcfg);
  if (resident_link::identify(pc) != current_reply)
    show_message(pc, htcfg, "HUETRACE not resident");

  option_panel(pc, htcfg);

  clear_screen_for_exit(pc, htcfg);
  write_standard_output(pc, htcfg, "Thank you for using HUETRACE & HUETRACE CONFIG\n\n");
  terminate(pc, exit_status::normal);
}

}  // namespace huetrace
