// SPDX-License-Identifier: MIT
#include <array>
#include <string_view>

#include "host/printer/private/character_tables.h"

namespace huetrace::printer {
namespace {

// The codes the sets replace, and what each set prints there.
constexpr std::u32string_view replaced_codes = U"#$@[\\]^`{|}~";
// clang-format off
constexpr std::array<std::u32string_view, international_sets> sets = {
    U"#$@[\\]^`{|}~",  // USA
    U"#$à°ç§^`éùè¨",   // France
    U"#$§ÄÖÜ^`äöüß",   // Germany
    U"£$@[\\]^`{|}~",  // United Kingdom
    U"#$@ÆØÅ^`æøå~",   // Denmark I
    U"#¤ÉÄÖÅÜéäöåü",   // Sweden
    U"#$@°\\é^ùàòèì",  // Italy
    U"₧$@¡Ñ¿^`¨ñ}~",   // Spain I
    U"#$@[¥]^`{|}~",   // Japan
    U"#¤ÉÆØÅÜéæøåü",   // Norway
    U"#$ÉÆØÅÜéæøåü",   // Denmark II
    U"#$á¡Ñ¿é`íñóú",   // Spain II
    U"#$á¡Ñ¿éüíñóú",   // Latin America
    U"#$@[₩]^`{|}~",   // Korea
};
// clang-format on
static_assert(
    [] {
      for (std::u32string_view set : sets) {
        if (set.size() != replaced_codes.size()) {
          return false;
        }
      }
      return true;
    }(),
    "every set gives each replaced code a character");

}  // namespace

char32_t international_character(std::uint8_t set, std::uint8_t code) {
  const auto at = replaced_codes.find(static_cast<char32_t>(code));
  if (set >= sets.size() || at == std::u32string_view::npos) {
    return code;
  }
  return sets[set][at];
}

}  // namespace huetrace::printer
