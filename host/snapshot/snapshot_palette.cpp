#include "host/snapshot/snapshot_palette.h"

#include <algorithm>
#include <cstdlib>

namespace huetrace::host {
namespace {

// Colours 1 to 3 of each 320x200 CGA palette, as standard colour numbers: the BIOS's default
// for mode 04h first, then the other intensity, palette 0 both ways, and mode 05h's both ways.
constexpr std::array<std::array<std::uint8_t, 3>, 6> cga_palettes{{
    {11, 13, 15},
    {3, 5, 7},
    {10, 12, 14},
    {2, 4, 6},
    {11, 12, 15},
    {3, 4, 7},
}};

int distance(Rgb a, Rgb b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

bool within_tolerance(Rgb a, Rgb b) {
  return std::abs(a.red - b.red) <= colour_tolerance &&
         std::abs(a.green - b.green) <= colour_tolerance &&
         std::abs(a.blue - b.blue) <= colour_tolerance;
}

// The nearest of `candidates` (standard colour numbers) within tolerance, as a position in the
// list.
std::optional<std::size_t> nearest(Rgb colour, std::span<const std::uint8_t> candidates) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Rgb standard = standard_colours[candidates[i]];
    if (within_tolerance(colour, standard) &&
        (!best ||
         distance(colour, standard) < distance(colour, standard_colours[candidates[*best]]))) {
      best = i;
    }
  }
  return best;
}

constexpr std::array<std::uint8_t, 16> all_numbers{0, 1, 2,  3,  4,  5,  6,  7,
                                                   8, 9, 10, 11, 12, 13, 14, 15};

ColourNumbers number_against(std::span<const Rgb> colours, std::span<const std::uint8_t> numbers) {
  ColourNumbers result;
  for (const Rgb colour : colours) {
    const auto found = nearest(colour, numbers);
    result.push_back(found ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*found))
                           : std::nullopt);
  }
  return result;
}

ColourNumbers number_with_cga_palette(std::span<const Rgb> colours,
                                      std::span<const std::uint8_t, 3> palette) {
  ColourNumbers result;
  std::optional<std::size_t> background;  // a standard colour number
  for (const Rgb colour : colours) {
    if (const auto entry = nearest(colour, palette)) {
      result.push_back(static_cast<std::uint8_t>(*entry + 1));
      continue;
    }
    const auto standard = nearest(colour, all_numbers);
    if (standard && !background)
      background = standard;
    result.push_back(standard && standard == background ? std::optional<std::uint8_t>(0)
                                                        : std::nullopt);
  }
  return result;
}

}  // namespace

ColourNumbers number_standard_colours(std::span<const Rgb> colours) {
  return number_against(colours, all_numbers);
}

ColourNumbers number_black_and_white(std::span<const Rgb> colours) {
  constexpr std::array<std::uint8_t, 2> black_and_white{0, 15};
  return number_against(colours, black_and_white);
}

ColourNumbers number_cga_colours(std::span<const Rgb> colours) {
  ColourNumbers best;
  std::ptrdiff_t best_count = -1;
  for (const auto& palette : cga_palettes) {
    ColourNumbers numbers = number_with_cga_palette(colours, palette);
    const auto count = std::count_if(numbers.begin(), numbers.end(),
                                     [](const auto& number) { return number.has_value(); });
    if (count > best_count) {
      best = std::move(numbers);
      best_count = count;
    }
  }
  return best;
}

std::uint8_t nearest_standard_colour(Rgb colour) {
  std::uint8_t best = 0;
  for (std::uint8_t number = 1; number < standard_colours.size(); ++number) {
    if (distance(colour, standard_colours[number]) < distance(colour, standard_colours[best]))
      best = number;
  }
  return best;
}

bool all_numbered(const ColourNumbers& numbers) {
  return std::all_of(numbers.begin(), numbers.end(),
                     [](const auto& number) { return number.has_value(); });
}

}  // namespace huetrace::host
