// SPDX-License-Identifier: MIT
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
constexpr int capital_height = 16;  // DejaVu Sans Mono's at that size
// A dot prints where the font covers at least half of it.
constexpr int coverage_threshold = 128;

// Where a face's font usually is, and the Debian package that puts it there.
struct FaceFont {
  std::uint8_t number;
  const char* path;
  const char* package;
};

constexpr const char* dejavu = "fonts-dejavu-core";
constexpr const char* liberation = "fonts-liberation";
constexpr const char* urw = "fonts-urw-base35";
constexpr const char* sans_mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* serif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
constexpr const char* chancery = "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf";

// The faces of the family's printers, each from the nearest font a package has: OCR-A and OCR-B,
// the Orators and the Thai faces print in the sans-serif face.
constexpr FaceFont face_fonts[] = {
    {0, serif, liberation},                                                     // Roman
    {1, sans_mono, dejavu},                                                     // Sans Serif
    {2, "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf", urw},  // Courier
    {3, "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", liberation},  // Prestige
    {4, chancery, urw},                                                                  // Script
    {5, sans_mono, dejavu},                                                              // OCR-B
    {6, sans_mono, dejavu},                                                              // OCR-A
    {7, sans_mono, dejavu},                                                              // Orator
    {8, sans_mono, dejavu},                                                              // Orator-S
    {9, chancery, urw},                                                                  // Script C
    {10, serif, liberation},                                                             // Roman T
    {11, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", liberation},  // Sans H
    {30, sans_mono, dejavu},
    {31, sans_mono, dejavu},
};

const FaceFont* face_font(std::uint8_t number) {
  for (const FaceFont& font : face_fonts) {
    if (font.number == number) {
      return &font;
    }
  }
  return nullptr;
}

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

// Sizes the font so that its capitals are as tall as the sans-serif face's, whatever share of the
// em they take in its design.
void match_capital_height(FT_Face face) {
  const FT_UInt index = FT_Get_Char_Index(face, 'H');
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
    return;
  }
  const FT_Pos height = face->glyph->metrics.height;
  if (height > 0 && height != FT_Pos{capital_height} << 6) {
    const auto size = static_cast<FT_UInt>((FT_Pos{type_size * capital_height} << 6) / height);
    FT_Set_Pixel_Sizes(face, 0, size);
  }
}

// Loads and renders the glyph, squeezed across when it is wider than the cell (the letters of a
// proportional font such as M and W); false for a character the font lacks.
bool load_in_cell(FT_Face face, char32_t character) {
  const FT_UInt index = FT_Get_Char_Index(face, character);
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
    return false;
  }
  const FT_Pos advance = face->glyph->advance.x;
  if (advance <= FT_Pos{cell_width} << 6) {
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
  }
  FT_Matrix squeeze{(FT_Fixed{cell_width} << 22) / advance, 0, 0, 0x10000};
  FT_Set_Transform(face, &squeeze, nullptr);
  const bool loaded = FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0;
  FT_Set_Transform(face, nullptr, nullptr);
  return loaded;
}

std::optional<Glyph> rendered_glyph(FT_Face face, char32_t character) {
  Glyph glyph;
  CellMask& mask = glyph.dots;
  if (!load_in_cell(face, character)) {
    return std::nullopt;
  }
  const FT_GlyphSlot slot = face->glyph;
  const int advance = static_cast<int>(slot->advance.x >> 6);
  glyph.advance = advance;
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
  return glyph;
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

std::filesystem::path find_system_font(const FaceFont& font) {
  const std::filesystem::path usual = font.path;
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
      if (it->path().filename() == usual.filename() && it->is_regular_file(error)) {
        return it->path();
      }
    }
    error.clear();
  }
  stop_rendering(PrintoutErrorKind::no_font,
                 "no font for the printer's letters: " + usual.filename().string() + " is not in " +
                     searched + " (on Debian it comes with the package " + font.package + ")");
}

}  // namespace

Typeface Typeface::load(const std::filesystem::path& font, const Typeface* fallback) {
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
  match_capital_height(face.get());
  Typeface typeface;
  for (int code = 0x01; code < 0x100; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    if (code == 0x7F) {
      continue;  // DEL is a control code in a printer stream
    }
    if (auto drawn = drawn_character(byte)) {
      typeface.glyphs_[byte] = {*drawn, cell_width};
    } else {
      typeface.glyphs_[byte] = rendered_glyph(face.get(), cp437_glyph(byte))
                                   .value_or(fallback ? fallback->glyphs_[byte] : Glyph{});
    }
  }
  for (std::size_t i = 0; i < std::size(characters_beyond_cp437); ++i) {
    typeface.beyond_cp437_[i] = rendered_glyph(face.get(), characters_beyond_cp437[i])
                                    .value_or(fallback ? fallback->beyond_cp437_[i] : Glyph{});
  }
  return typeface;
}

const Glyph* Typeface::glyph_beyond_cp437(char32_t character) const {
  for (std::size_t i = 0; i < std::size(characters_beyond_cp437); ++i) {
    if (characters_beyond_cp437[i] == character) {
      return &beyond_cp437_[i];
    }
  }
  return nullptr;
}

bool is_typeface(std::uint8_t number) {
  return face_font(number) != nullptr;
}

const Typeface& Typeface::of_face(std::uint8_t number) {
  static std::mutex loading;
  static std::map<std::string, Typeface> loaded;  // by font file: faces may share one
  const FaceFont* font = face_font(number);
  if (font == nullptr) {
    font = face_font(sans_serif_face);
  }
  const std::lock_guard lock(loading);
  const auto load_once = [&](const FaceFont& face, const Typeface* fallback) -> const Typeface& {
    auto known = loaded.find(face.path);
    if (known == loaded.end()) {
      known = loaded.emplace(face.path, load(find_system_font(face), fallback)).first;
    }
    return known->second;
  };
  // What a face's font lacks (box corners, Greek, the won sign) comes from the sans-serif face.
  const Typeface& sans_serif = load_once(*face_font(sans_serif_face), nullptr);
  return font->number == sans_serif_face ? sans_serif : load_once(*font, &sans_serif);
}

}  // namespace huetrace::printer
