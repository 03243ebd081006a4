// SPDX-License-Identifier: MIT
#include "host/snapshot/snapshot_palette.h"

#include <algorithm>
#include <cstdlib>

namespace huetrace::host {
namespace {

// Colours 1 to 3 of each 320x200 CGA palette, as standard colour numbers, with the mode that
// shows it. For each mode the BIOS's palette comes first (the bright one).
struct CgaPalette {
  std::array<std::uint8_t, 3> numbers;
  std::uint8_t mode;
  const char* names;
};
constexpr std::array<CgaPalette, 6> cga_palettes{{
    {{11, 13, 15}, 0x04, "light cyan, light magenta and white"},
    {{3, 5, 7}, 0x04, "cyan, magenta and light grey"},
    {{10, 12, 14}, 0x04, "light green, light red and yellow"},
    {{2, 4, 6}, 0x04, "green, red and brown"},
    {{11, 12, 15}, 0x05, "light cyan, light red and white"},
    {{3, 4, 7}, 0x05, "cyan, red and light grey"},
}};
constexpr std::uint8_t black = 0;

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

// How well a palette explains a picture's colours, best first.
enum class Fit { every_colour, guessed_background, not_every_colour };

struct PaletteNumbering {
  ColourNumbers numbers;
  Fit fit = Fit::not_every_colour;
};

// The picture's colours with one palette: each palette colour its entry, the first other colour
// the background (colour 0), any further one unnumbered.
PaletteNumbering number_with_cga_palette(std::span<const Rgb> colours, const CgaPalette& palette) {
  PaletteNumbering result;
  std::optional<std::size_t> background;  // a standard colour number
  for (const Rgb colour : colours) {
    if (const auto entry = nearest(colour, palette.numbers)) {
      result.numbers.push_back(static_cast<std::uint8_t>(*entry + 1));
      continue;
    }
    const auto standard = nearest(colour, all_numbers);
    if (standard && !background)
      background = standard;
    result.numbers.push_back(standard && standard == background ? std::optional<std::uint8_t>(0)
                                                                : std::nullopt);
  }
  if (all_numbered(result.numbers))
    result.fit = !background || *background == black ? Fit::every_colour : Fit::guessed_background;
  return result;
}

}  // namespace

ColourNumbers number_standard_colours(std::span<const Rgb> colours) {
  // An EGA whose palette register 6 holds 06h rather than 14h shows colour 6 as dark yellow, not
  // brown: DOSBox's EGA machine does so in its 350-line modes.
  constexpr std::uint8_t brown = 6;
  constexpr Rgb dark_yellow{0xAA, 0xAA, 0x00};
  ColourNumbers result = number_against(colours, all_numbers);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (!result[i] && within_tolerance(colours[i], dark_yellow))
      result[i] = brown;
  }
  return result;
}

ColourNumbers number_black_and_white(std::span<const Rgb> colours) {
  constexpr std::array<std::uint8_t, 2> black_and_white{0, 15};
  return number_against(colours, black_and_white);
}

ColourNumbers number_ega_monochrome(std::span<const Rgb> colours) {
  constexpr std::array<std::uint8_t, 3> shades{0, 7, 15};
  constexpr std::array<std::uint8_t, 3> numbers{0, 1, 5};
  ColourNumbers result = number_against(colours, shades);
  for (auto& number : result) {
    if (number)
      number = numbers[*number];
  }
  return result;
}

CgaNumbering number_cga_colours(std::span<const Rgb> colours, std::optional<std::uint8_t> mode) {
  const std::uint8_t wanted = mode.value_or(0x04);
  std::vector<const CgaPalette*> order;
  for (const CgaPalette& palette : cga_palettes) {
    if (palette.mode == wanted)
      order.push_back(&palette);
  }
  for (const CgaPalette& palette : cga_palettes) {
    if (palette.mode != wanted)
      order.push_back(&palette);
  }
  const CgaPalette& bios_palette = *order.front();

  // A single colour other than black may be the background or a palette colour.
  const bool one_colour =
      colours.size() == 1 && nearest(colours[0], all_numbers) != std::optional<std::size_t>(black);
  const CgaPalette* best = nullptr;
  PaletteNumbering best_numbering;
  bool ambiguous = one_colour;
  for (const CgaPalette* palette : order) {
    PaletteNumbering numbering = number_with_cga_palette(colours, *palette);
    if (best == nullptr || numbering.fit < best_numbering.fit) {
      best = palette;
      best_numbering = std::move(numbering);
      ambiguous = one_colour;
    } else if (numbering.fit == best_numbering.fit && numbering.fit != Fit::not_every_colour &&
               numbering.numbers != best_numbering.numbers) {
      ambiguous = true;
    }
  }
  if (!ambiguous || best_numbering.fit == Fit::not_every_colour)
    return {std::move(best_numbering.numbers), best->mode, std::nullopt};
  // The BIOS's palette numbers a single colour either way (as a palette colour or the
  // background); several colours when it fits them as well as the best palette does.
  PaletteNumbering bios = number_with_cga_palette(colours, bios_palette);
  const bool bios_decides = one_colour || bios.fit == best_numbering.fit;
  const CgaPalette& chosen = bios_decides ? bios_palette : *best;
  std::string note = one_colour ? "the picture has one colour, which could be the background or a "
                                  "palette colour"
                                : "the picture's colours fit more than one CGA palette";
  note += "; numbered by the palette of " + std::string(chosen.names) + ", as mode " +
          (chosen.mode == 0x05 ? "05h" : "04h") + " shows it";
  return {bios_decides ? std::move(bios.numbers) : std::move(best_numbering.numbers), chosen.mode,
          std::move(note)};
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
