// SPDX-License-Identifier: MIT
// What every loaded snapshot must be, whatever bytes it came from; a fuzz target stops at the
// first input that breaks it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_modes.h"

namespace huetrace::host {

inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "snapshot check failed: %s\n", what);
    std::abort();
  }
}

// True when the loader accepted the input.
inline bool check_snapshot(const SnapshotResult& result) {
  if (!result) {
    require(!result.error().reason.empty(), "every error says why");
    return false;
  }
  const auto& snapshot = *result;
  const SnapshotMode* mode = find_snapshot_mode(snapshot.mode);
  require(mode != nullptr, "the mode is one that prints");
  if (const auto* text = std::get_if<TextScreen>(&snapshot.screen)) {
    require(mode->text(), "text cells come with a text mode");
    require(!text->memory.empty() && text->memory.size() % 2 == 0, "whole cells");
    require(text->memory.size() <= (mode->kind == ModeKind::mono_text ? mono_text_memory_bytes
                                                                      : colour_text_memory_bytes),
            "within display memory");
    return true;
  }
  const auto& graphics = std::get<GraphicsScreen>(snapshot.screen);
  require(!mode->text() && graphics.width == mode->width && graphics.height == mode->height,
          "pixels come with the graphics mode of their size");
  require(graphics.pixels.size() == std::size_t{graphics.width} * graphics.height, "every pixel");
  for (const std::uint8_t pixel : graphics.pixels)
    require(pixel < 16, "colour numbers below 16");
  require(snapshot.page == 0, "graphics on page 0");
  return true;
}

// Every screen of a text snapshot; true when the loader accepted the input.
inline bool check_screens(const SnapshotScreensResult& result) {
  if (!result)
    return check_snapshot(Unexpected(result.error()));
  const auto& screens = *result;
  require(!screens.empty(), "a screen at least");
  for (const ScreenSnapshot& screen : screens)
    require(check_snapshot(screen), "every screen loads");
  return true;
}

}  // namespace huetrace::host
