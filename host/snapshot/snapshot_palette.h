// SPDX-License-Identifier: MIT
// The standard colours of the graphics modes, and the matching of a picture's colours to them.
// Captures scale the adapters' 6-bit palettes to 8 bits in different ways, so a colour matches
// within a small tolerance per channel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace huetrace::host {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr int colour_tolerance = 12;  // per channel, out of 255

// The 16 colours of the CGA and of the EGA's default palette, by colour number.
inline constexpr std::array<Rgb, 16> standard_colours{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Colour number per picture colour; none where a colour is far from every colour it may be.
using ColourNumbers = std::vector<std::optional<std::uint8_t>>;

// Against the 16 standard colours (EGA graphics), colour 6 also as an EGA may show it.
ColourNumbers number_standard_colours(std::span<const Rgb> colours);

// Against black (0) and white (1), mode 06h.
ColourNumbers number_black_and_white(std::span<const Rgb> colours);

// Against mode 0Fh's colours: black (0), video (1, grey) and intensified video (5, white).
ColourNumbers number_ega_monochrome(std::span<const Rgb> colours);

// A picture's colours as a 320x200 CGA mode shows them: colours 1 to 3 from one palette, colour
// 0 the background.
struct CgaNumbering {
  ColourNumbers numbers;
  std::uint8_t mode = 0x04;         // 05h for the palettes only mode 05h shows
  std::optional<std::string> note;  // when the picture could also be numbered otherwise
};

// `colours` in order of first appearance. The palettes of `mode` (04h or 05h, when given) are
// tried first; a palette that holds every colour but a black background wins over one that needs
// another background colour. Where the colours cannot tell numberings apart (a single colour,
// or several palettes that fit as well), the BIOS's palette for the mode decides, with a note.
CgaNumbering number_cga_colours(std::span<const Rgb> colours, std::optional<std::uint8_t> mode);

// The standard colour nearest to any colour, the lower number on a tie.
std::uint8_t nearest_standard_colour(Rgb colour);

bool all_numbered(const ColourNumbers& numbers);

}  // namespace huetrace::host
