// SPDX-License-Identifier: MIT
// SCRCAP.COM: takes a full-screen program's text screen while it runs, for DOSBox, where nothing
// outside the machine can read it.
//
//   SCRCAP          stays resident; when a program asks int 16h for a key and the next one is
//                   KEYS's SNAP, the screen is kept and the SNAP keystroke taken away
//   SCRCAP W FILE   writes the screen kept last (4000 bytes) to FILE
//
// Exit codes: 0 done, 1 usage or no resident copy, 2 no screen was kept, 3 the file could not be
// written.
#include <array>
#include <cstdint>

#include "platform/dos/dos_pc.h"
#include "platform/pc_layout.h"
#include "platform/services.h"
#include "tests/programs/dos/dos_test_kit.h"
#include "tests/programs/dos/keys/snap_keystroke.h"

namespace huetrace {
namespace {

constexpr std::uint8_t keyboard_vector = 0x16;
constexpr std::uint16_t screen_bytes = 80 * 25 * 2;

using Signature = std::array<char, 8>;
constexpr Signature signature = {"SCRCAP"};

struct ScreenCapture {
  Signature signature = huetrace::signature;
  Vector previous;
  bool kept = false;
  std::array<std::uint8_t, screen_bytes> screen = {};
};

[[gnu::section(".resident_image")]] constinit ScreenCapture capture;

namespace keyboard_function {
constexpr std::uint8_t read = 0x00, check = 0x01, extended = 0x10;
}

// The read and check functions of either family look at the next keystroke first.
bool keyboard_service(Pc& pc, Registers& regs) {
  auto& own = own_record<ScreenCapture>(pc);
  const auto family = static_cast<std::uint8_t>(regs.ah() & keyboard_function::extended);
  if ((regs.ah() & ~keyboard_function::extended & 0xFF) > keyboard_function::check)
    return true;
  Registers peek = regs;
  peek.set_ah(family | keyboard_function::check);
  call_as_interrupt(pc, own.previous, peek);
  if (!peek.zero() && peek.ax == snap_keystroke) {
    Registers take = regs;
    take.set_ah(family | keyboard_function::read);
    call_as_interrupt(pc, own.previous, take);
    copy_from_far(pc, own.screen.data(), FarPtr{0, display::colour_text_segment}, screen_bytes);
    own.kept = true;
  }
  return true;
}

bool find_resident(Pc& pc, FarPtr& resident) {
  return dos_test::find_resident_copy(pc, keyboard_vector, &capture, signature, resident);
}

int write_kept(Pc& pc, FarPtr name) {
  FarPtr resident;
  if (!find_resident(pc, resident))
    return 1;
  if (read_byte(pc, resident.plus(offsetof(ScreenCapture, kept))) == 0)
    return 2;
  const DosResult created = create_file(pc, name);
  if (!created.ok)
    return 3;
  const DosResult wrote =
      write_file(pc, created.value, resident.plus(offsetof(ScreenCapture, screen)), screen_bytes);
  const bool closed = close_file(pc, created.value).ok;
  return wrote.ok && wrote.value == screen_bytes && closed ? 0 : 3;
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &capture);
  dos_test::CommandWords words(pc);
  std::array<char, 8> command = {};
  if (!words.next(command)) {
    FarPtr resident;
    if (find_resident(pc, resident))
      return 1;
    capture.previous = get_vector(pc, keyboard_vector);
    set_vector(pc, keyboard_vector, handler_vector(pc, keyboard_service, capture.previous));
    stay_resident(pc, 0, 0);  // the platform keeps the resident part
    return 0;
  }
  std::array<char, 80> name = {};
  if (!dos_test::same_text(command.data(), "W") || !words.next(name))
    return 1;
  return write_kept(pc, far_address(pc, name.data()));
}

}  // namespace huetrace
