// SPDX-License-Identifier: MIT
// Colours numbered in the order they are first met, each once: the palette of a page.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/printer/printout.h"

namespace huetrace::printer {

// A number no colour has: tables of palette numbers mark their empty places with it.
inline constexpr std::uint16_t no_colour = 0xFFFF;

class Palette {
 public:
  // The colour's number, a new one the first time. Stops the rendering (printout_errors.h) when
  // the palette already holds as many colours as a page's pixels can number.
  std::uint16_t number_of(Rgb colour);

  const std::vector<Rgb>& colours() const { return colours_; }
  std::vector<Rgb> take() && { return std::move(colours_); }

 private:
  std::vector<Rgb> colours_;
  std::unordered_map<std::uint32_t, std::uint16_t> numbers_;
};

}  // namespace huetrace::printer
