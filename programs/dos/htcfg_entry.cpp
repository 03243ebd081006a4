// SPDX-License-Identifier: MIT
// HTCFG.COM: the settings editor on a DOS PC. Its record is HTCFG's state, the one static of the
// program.
#include "pc/htcfg/htcfg_main.h"
#include "pc/htcfg/htcfg_state.h"
#include "platform/dos/dos_pc.h"

namespace huetrace {
namespace {

constinit HtcfgState state;

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &state);
  htcfg_main(pc, state);
  return 0;  // htcfg_main ends the program through DOS
}

}  // namespace huetrace
