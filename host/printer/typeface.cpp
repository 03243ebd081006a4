#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/printer/cp437.h"
#include "host/printer/private/glyphs.h"
#include "host/printer/private/printout_errors.h"

namespace huetrace::printer {
namespace {

// Letters fill the 24 pins of the head: 22-pixel type with its baseline 21 dots below the top.
constexpr int type_size = 22;
constexpr int baseline = 21;
// A dot prints where the font covers at least half of it.
constexpr int coverage_threshold = 128;

constexpr const char* font_name = "DejaVuSansMono.ttf";

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

[[noreturn]] void font_error(const std::filesystem::path& font, const std::string& reason) {
  stop_rendering(PrintoutErrorKind::no_font,
                 "cannot load the font " + font.string() + ": " + reason);
}

CellMask rendered_glyph(FT_Face face, char32_t character) {
  CellMask mask{};
  const FT_UInt index = FT_Get_Char_Index(face, character);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
    return mask;  // a character the font lacks prints as a space
  }
  const FT_GlyphSlot slot = face->glyph;
  const int advance = static_cast<int>(slot->advance.x >> 6);
  const int left = (cell_width - advance) / 2 + slot->bitmap_left;
  const int top = baseline - slot->bitmap_top;
  const FT_Bitmap& bitmap = slot->bitmap;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= cell_height) {
      continue;
    }
    const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = left + static_cast<int>(column);
      if (x >= 0 && x < cell_width && coverage[column] >= coverage_threshold) {
        mask[y] |= 1u << x;
      }
    }
  }
  return mask;
}

std::vector<std::filesystem::path> font_folders() {
  std::vector<std::filesystem::path> folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home) {
    folders.emplace_back(std::filesystem::path(data_home) / "fonts");
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    folders.emplace_back(std::filesystem::path(home) / ".fonts");
  }
  return folders;
}

std::filesystem::path find_system_font() {
  const std::filesystem::path usual = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  std::error_code error;
  if (std::filesystem::is_regular_file(usual, error)) {
    return usual;
  }
  std::string searched;
  for (const auto& folder : font_folders()) {
    searched += (searched.empty() ? "" : ", ") + folder.string();
    // Unreadable folders are passed over, not fatal: the font may be in the next one.
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, options, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().filename() == font_name && it->is_regular_file(error)) {
        return it->path();
      }
    }
    error.clear();
  }
  stop_rendering(PrintoutErrorKind::no_font,
                 std::string("no font for the printer's letters: ") + font_name + " is not in " +
                     searched + " (on Debian it comes with the package fonts-dejavu-core)");
}

}  // namespace

Typeface Typeface::load(const std::filesystem::path& font) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) {
    font_error(font, "FreeType did not start");
  }
  const std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(raw_library);
  FT_Face raw_face = nullptr;
  std::error_code error;
  if (!std::filesystem::is_regular_file(font, error)) {
    font_error(font, "no such file");
  }
  if (FT_New_Face(library.get(), font.c_str(), 0, &raw_face) != 0) {
    font_error(font, "not a font FreeType can read");
  }
  const std::unique_ptr<FT_FaceRec_, FaceDeleter> face(raw_face);
  if (FT_Set_Pixel_Sizes(face.get(), 0, type_size) != 0) {
    font_error(font, "it has no scalable outlines");
  }
  Typeface typeface;
  for (int code = 0x01; code < 0x100; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    if (code == 0x7F) {
      continue;  // DEL is a control code in a printer stream
    }
    if (auto drawn = drawn_character(byte)) {
      typeface.glyphs_[byte] = *drawn;
    } else {
      typeface.glyphs_[byte] = rendered_glyph(face.get(), cp437_glyph(byte));
    }
  }
  for (std::size_t i = 0; i < std::size(characters_beyond_cp437); ++i) {
    typeface.beyond_cp437_[i] = rendered_glyph(face.get(), characters_beyond_cp437[i]);
  }
  return typeface;
}

const CellMask* Typeface::glyph_beyond_cp437(char32_t character) const {
  for (std::size_t i = 0; i < std::size(characters_beyond_cp437); ++i) {
    if (characters_beyond_cp437[i] == character) {
      return &beyond_cp437_[i];
    }
  }
  return nullptr;
}

const Typeface& Typeface::system_default() {
  static const Typeface typeface = load(find_system_font());
  return typeface;
}

}  // namespace huetrace::printer
