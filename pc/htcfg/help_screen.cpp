// SPDX-License-Identifier: MIT
#include "pc/htcfg/help_screen.h"

#include "pc/common/screen/screen_text.h"
#include "pc/htcfg/console.h"
#include "pc/htcfg/main_screen.h"

namespace huetrace {
namespace {

using namespace screen_code;

// clang-format off
constexpr auto help_text = screen_text(
    set_attribute(attribute::hint),
    move_to(2, 5),  "To edit colour mapping press <F2> then cursor to column reqd, then + & -",
    move_to(2, 6),  "keys to select printed colour for given screen colour.",
    move_to(2, 7),  "Opts :",
    move_to(2, 8),  "   MAGNIFY     - The graphic image can be printed 1,2,3,4,6 times bigger",
    move_to(2, 9),  "   B/W INVERT  - To improve printout use another colour as backgrnd",
    move_to(2, 10), "   LANDSCAPE   - Force use of sideways printing (else auto select on 132/80)",
    move_to(2, 11), "   LPTx        - Specify the location of printer port to use",
    move_to(2, 12), "   132 COL     - your printer width determines when to force LANDSCAPE mode.",
    move_to(2, 13), "   PRINT HEAD  - En/Disable header on print out ",
    move_to(2, 14), "   CGA/EGA INV - Define colour to use as backgrnd for 2 above",
    move_to(2, 15), "   ACTIVATE    - Define Hot key which requests screen dump",
    move_to(2, 17), "To load/store config files to/from disk - <F5>,<F6> keys access file mode",
    move_to(2, 18), "these files can be used to config HUETRACE at load time ie HT test.cfg",
    move_to(2, 20), "To reset all option to default state use <F9>",
    move_to(2, 22), "To dynamically update the current copy of HUETRACE (in memory) use <F10>");
// clang-format on

}  // namespace

void show_help(Pc& pc, HtcfgState& htcfg) {
  put(pc, htcfg, screen_text(save_screen, set_attribute(attribute::frame)));
  draw_box(pc, htcfg, 0, 3, 80, 22, 0, 0, " HELP ");
  put(pc, htcfg, help_text);
  read_key(pc);  // only closes the window
  put(pc, htcfg, restore_screen);
}

}  // namespace huetrace
