// SPDX-License-Identifier: MIT
#include "host/residency/residency_screen.h"

#include "host/snapshot/snapshot_display.h"
#include "platform/services.h"

namespace huetrace::host {

namespace {

constexpr std::uint8_t video_service = 0x10;
constexpr std::uint8_t get_video_mode_function = 0x0F;

struct ScreenDriver {
  Vector previous;
  SnapshotScreen* screen = nullptr;
  bool showing = false;  // showing a snapshot calls the video BIOS itself
};

bool screen_driver_service(Pc& pc, Registers& regs) {
  ScreenDriver& driver = own_record<ScreenDriver>(pc);
  if (regs.ah() == get_video_mode_function && !driver.showing) {
    driver.showing = true;
    driver.screen->show(pc);
    driver.showing = false;
  }
  return true;  // the BIOS answers, from the display as it now is
}

}  // namespace

void SnapshotScreen::show(Pc& pc) {
  const ScreenReading reading = reader_.read();
  if (reading && *reading) {
    show_snapshot(pc, **reading);
    for (const std::string& note : (*reading)->notes) {
      if (note_ && noted_.insert(note).second)
        note_("screen " + reader_.describe() + ": " + note);
    }
  }
  if (shown_)
    shown_(reading ? std::nullopt : std::optional(reading.error()));
}

void SnapshotScreen::attach(Pc& pc) {
  ScreenDriver& driver = pc.start_program<ScreenDriver>("");
  driver.screen = this;
  driver.previous = get_vector(pc, video_service);
  set_vector(pc, video_service, handler_vector(pc, screen_driver_service, driver.previous));
  constexpr auto paragraphs = static_cast<std::uint16_t>((0x100 + sizeof(ScreenDriver) + 15) / 16);
  stay_resident(pc, paragraphs, 0);
}

}  // namespace huetrace::host
