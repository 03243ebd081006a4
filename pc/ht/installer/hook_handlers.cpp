// SPDX-License-Identifier: MIT
#include "pc/ht/installer/hook_handlers.h"

#include <array>

#include "pc/ht/resident/activation.h"
#include "pc/ht/resident/popup.h"
#include "pc/ht/resident/resident_image.h"
#include "pc/ht/resident/service.h"
#include "platform/services.h"

namespace huetrace {
namespace {

using Hooks = std::array<VectorTakeover<PreviousHandlers>, 6>;

constexpr Hooks port_reading_hooks = {{
    {0x08, timer_hook, &PreviousHandlers::timer},
    {0x09, keyboard_hook, &PreviousHandlers::keyboard},
    {0x13, disk_hook, &PreviousHandlers::disk},
    {0x16, service_hook, &PreviousHandlers::service},
    {0x21, doscall_hook, &PreviousHandlers::dos},
    {0x28, idle_hook, &PreviousHandlers::idle},
}};

constexpr std::size_t keyboard_hook_at = 1;
constexpr VectorTakeover<PreviousHandlers> keyboard_intercept = {0x15, keyboard_intercept_hook,
                                                                 &PreviousHandlers::keyboard};

constexpr Hooks hooks_for(const ResidentSetup& setup) {
  Hooks hooks = port_reading_hooks;
  if (setup.keyboard_intercept)
    hooks[keyboard_hook_at] = keyboard_intercept;
  return hooks;
}

constexpr std::uint8_t ctrl_c_vector = 0x23;

}  // namespace

void hook_resident_handlers(Pc& pc, const ResidentSetup& setup) {
  auto& image = own_record<ResidentImage>(pc);
  if (setup.dos3) {
    image.core_flags.set(CoreFlag::dos3);
  } else {
    image.core_flags.clear(CoreFlag::dos3);
  }
  image.indos_ptr = setup.indos_ptr;
  image.critical_error_ptr = setup.critical_error_ptr;
  image.popup_stack = far_address(pc, image.popup_stack_area.data()).plus(popup_stack_size);
  image.own_psp = setup.psp;
  image.own_dta = setup.dta;
  image.request_flags = RequestFlags{};
  image.core_flags.set(CoreFlag::popup_outside_dos);

  const Hooks hooks = hooks_for(setup);
  for (const auto& hook : hooks)
    image.previous.*hook.kept = get_vector(pc, hook.number);
  // DOS puts int 23h back from the PSP when the installer ends; the slot named here is only ever
  // filled by a dump, since null_handler never continues at a previous handler.
  set_vector(pc, ctrl_c_vector,
             handler_vector(pc, null_handler, image.saved_context.ctrl_c_vector));
  for (const auto& hook : hooks) {
    set_vector(pc, hook.number, handler_vector(pc, hook.handler, image.previous.*hook.kept));
  }
}

}  // namespace huetrace
