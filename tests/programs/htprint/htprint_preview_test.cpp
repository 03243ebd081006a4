// SPDX-License-Identifier: MIT
// htprint --preview: the stream it sent, rendered as htview renders a stream, checked against the
// rules by which the engine places a screen's pixels on the paper.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "host/printer/escp.h"
#include "host/printer/printout.h"
#include "host/snapshot/snapshot.h"
#include "pc/common/settings/settings_block.h"
#include "programs/options/build_version.h"
#include "tests/host/printer/png_picture.h"
#include "tests/host/test_folder.h"
#include "tests/programs/htprint/htprint_run.h"

namespace huetrace {
namespace {

using Bytes = std::vector<std::uint8_t>;
using printer::Page;
using printer::Rgb;

const std::string cga_sample = std::string(HUETRACE_SAMPLES_PATH) + "/cga320x200.png";

// What one dot of an ink looks like on the paper, from a stream of one bit-image column.
Rgb dot_colour(InkCode ink) {
  if (ink == ink::white)
    return Rgb{};
  const Bytes stream{0x1B, 'r', ink, 0x1B, '*', 39, 1, 0, 0x80, 0, 0};
  return printer::render_stream(stream, {}).value().pages.at(0).pixel(0, 0);
}

// The dot row where the body starts: the header is printed at the printer's own line spacing,
// and the dump sets its line spacing only once the header is done.
int body_top(const Bytes& stream) {
  int dots = 0;
  int spacing = 30;  // 1/6 inch, the printer's at power-on
  for (const printer::Command& command : printer::parse(stream)) {
    if (std::holds_alternative<printer::LineSpacing>(command))
      return dots;
    if (std::holds_alternative<printer::LineFeed>(command))
      dots += spacing;
  }
  ADD_FAILURE() << "no line spacing command in the stream";
  return dots;
}

class HtprintPreview : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return folder_.path(name); }
  testing::ProgramOutcome run(std::vector<std::string> args) const {
    return testing::run_htprint(std::move(args), folder_);
  }
  std::string settings(SettingsBlock block, const std::string& name) const {
    return folder_.write(name, testing::settings_file(block));
  }

  testing::TestFolder folder_;
};

TEST_F(HtprintPreview, EveryPixelOfACgaSampleIsItsInkAtTheDotsTheRulesGiveIt) {
  const auto loaded = host::load_snapshot_file(cga_sample, {});
  ASSERT_TRUE(loaded.has_value());
  const auto& screen = std::get<host::GraphicsScreen>((*loaded).screen);
  ASSERT_EQ(screen.width, 320);
  ASSERT_EQ(screen.height, 200);
  const SettingsBlock base = builtin_block;
  std::array<Rgb, 4> colour_of;
  for (std::size_t colour = 0; colour < colour_of.size(); ++colour)
    colour_of[colour] = dot_colour(base.cga_inks[colour]);

  struct Case {
    int magnification;
    bool landscape;
  };
  for (const Case c : {Case{1, false}, Case{2, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(std::to_string(c.magnification) + (c.landscape ? " landscape" : " portrait"));
    SettingsBlock block = base;
    block.magnify = static_cast<std::uint8_t>(c.magnification);
    if (c.landscape)
      block.set(option::landscape);
    const auto result = run({"--settings", settings(block, "case.cfg"), "-o", path("cga.prn"),
                             "--preview", path("cga.png"), cga_sample});
    ASSERT_EQ(result.status, 0) << result.err;
    const int top = body_top(testing::TestFolder::read(path("cga.prn")));
    const testing::PngPicture page = testing::read_png_picture(path("cga.png"));
    const int m = c.magnification;
    int wrong = 0;
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        // Landscape turns the screen clockwise: print row n is screen column n, and print
        // column p is screen row 199 - p.
        const int column = c.landscape ? screen.height - 1 - y : x;
        const int row = c.landscape ? x : y;
        const Rgb expected = colour_of.at(screen.pixels[y * screen.width + x]);
        for (int dy = 0; dy < m; ++dy) {
          for (int dx = 0; dx < m; ++dx) {
            const Rgb found = page.pixel(column * m + dx, top + row * m + dy);
            if (found != expected && ++wrong <= 5) {
              ADD_FAILURE() << "screen pixel " << x << "," << y << " (colour "
                            << int{screen.pixels[y * screen.width + x]} << ") at dot "
                            << column * m + dx << "," << top + row * m + dy;
            }
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(HtprintPreview, IsTheStreamAsHtviewRendersItWithItsPagesNumbered) {
  // Magnification 4 turns a 640-wide screen to landscape: 2560 dot rows, two 11-inch pages.
  SettingsBlock block = builtin_block;
  block.magnify = 4;
  const auto result =
      run({"--settings", settings(block, "tall.cfg"), "-o", path("tall.prn"), "--preview",
           path("tall.png"), std::string(HUETRACE_SAMPLES_PATH) + "/cga640x200.png"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("htcfg"), std::string::npos)
      << "no colour of the maps is off the ribbon";
  // The files are named, as numbered pages of an earlier preview may stand beside them.
  EXPECT_EQ(result.err,
            "htprint: preview: " + path("tall.png") + ": 2 pages, tall-1.png and tall-2.png\n");
  const printer::Printout rendered =
      printer::render_stream(testing::TestFolder::read(path("tall.prn")), {}).value();
  ASSERT_EQ(rendered.pages.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(path("tall.png")));
  EXPECT_FALSE(std::filesystem::exists(path("tall-3.png")));
  for (std::size_t page = 0; page < rendered.pages.size(); ++page) {
    const testing::PngPicture preview =
        testing::read_png_picture(path("tall-" + std::to_string(page + 1) + ".png"));
    EXPECT_EQ(preview.width, rendered.pages[page].width);
    EXPECT_EQ(preview.height, rendered.pages[page].height);
    EXPECT_TRUE(preview.rgb == rendered.pages[page].rgb()) << "page " << page + 1;
  }
  // As a PDF, both pages are in one file, which needs no naming.
  const auto pdf_result =
      run({"--settings", path("tall.cfg"), "-o", path("tall.prn"), "--preview", path("tall.pdf"),
           std::string(HUETRACE_SAMPLES_PATH) + "/cga640x200.png"});
  ASSERT_EQ(pdf_result.status, 0);
  EXPECT_EQ(pdf_result.err, "");
  const auto pdf = testing::TestFolder::read(path("tall.pdf"));
  ASSERT_GE(pdf.size(), 5u);
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
  EXPECT_FALSE(std::filesystem::exists(path("tall-1.pdf")));
}

// Each rendered page checked against its numbered preview file as it comes, none kept.
class PreviewPages : public printer::PageReceiver {
 public:
  explicit PreviewPages(std::string preview_stem) : preview_stem_(std::move(preview_stem)) {}

  printer::PrintoutResult<host::Done> take(Page page) override {
    const std::string file = preview_stem_ + "-" + std::to_string(++pages_) + ".png";
    const testing::PngPicture preview = testing::read_png_picture(file);
    EXPECT_TRUE(preview.rgb == page.rgb()) << file;
    last_inked_ = std::any_of(page.pixels.begin(), page.pixels.end(),
                              [&](std::uint16_t colour) { return page.palette[colour] != Rgb{}; });
    return host::Done{};
  }
  std::size_t pages() const { return pages_; }
  bool last_inked() const { return last_inked_; }

 private:
  std::string preview_stem_;
  std::size_t pages_ = 0;
  bool last_inked_ = false;
};

// ANSI art of 1250 rows, every screen in turn, feeds more than 200 inches: every page is
// previewed, the last with the last rows on it.
TEST_F(HtprintPreview, ATallPrintoutIsPreviewedWhole) {
  std::string art;
  for (int row = 0; row < 1250; ++row) {
    const std::string number = std::to_string(10000 + row).substr(1);
    art += "line " + number + " \x1b[" + std::to_string(31 + row % 6) + "m" +
           std::string(30, '\xDB') + "\x1b[0m\r\n";
  }
  const std::string stream = path("tall.prn");
  const auto result = run({"--all-screens", "-o", stream, "--preview", path("tall.png"),
                           folder_.write("tall.ans", Bytes(art.begin(), art.end()))});
  ASSERT_EQ(result.status, 0) << result.err;
  PreviewPages previews(path("tall"));
  ASSERT_TRUE(printer::render_stream(testing::TestFolder::read(stream), {}, previews));
  EXPECT_GT(previews.pages(), 200u / 11 + 1);
  EXPECT_TRUE(previews.last_inked());
  EXPECT_FALSE(
      std::filesystem::exists(path("tall-" + std::to_string(previews.pages() + 1) + ".png")));
  EXPECT_FALSE(std::filesystem::exists(path("tall.png")));
}

TEST_F(HtprintPreview, EverySampleIsPreviewedInAFewColoursWithEveryPixelAsRendered) {
  struct Sample {
    const char* file;
    std::vector<std::string> options;
  };
  const Sample samples[] = {
      {"colour80.bin", {}},   {"colour40.xb", {}},    {"mono.bin", {"--mono"}},
      {"console.vcsa", {}},   {"cga320x200.png", {}}, {"cga640x200.png", {}},
      {"ega320x200.png", {}}, {"ega640x200.png", {}}, {"ega640x350.png", {}},
  };
  SettingsBlock magnified = builtin_block;
  magnified.magnify = 4;
  const std::string settings_files[] = {settings(builtin_block, "builtin.cfg"),
                                        settings(magnified, "magnified.cfg")};
  for (const Sample& sample : samples) {
    for (const std::string& settings_file : settings_files) {
      SCOPED_TRACE(std::string(sample.file) + " with " + settings_file);
      std::vector<std::string> args{"--settings",    settings_file, "-o",
                                    path("out.prn"), "--preview",   path("out.png")};
      args.insert(args.end(), sample.options.begin(), sample.options.end());
      args.push_back(std::string(HUETRACE_SAMPLES_PATH) + "/" + sample.file);
      const auto result = run(args);
      ASSERT_EQ(result.status, 0) << result.err;
      const printer::Printout rendered =
          printer::render_stream(testing::TestFolder::read(path("out.prn")), {}).value();
      const auto files = printer::page_files(path("out.png"), rendered.pages.size());
      for (std::size_t page = 0; page < rendered.pages.size(); ++page) {
        const testing::PngPicture preview = testing::read_png_picture(files[page].string());
        // The inks and the paper: a palette of 4 bits a pixel at most.
        EXPECT_EQ(preview.colour_type, PNG_COLOR_TYPE_PALETTE);
        EXPECT_LE(preview.bit_depth, 4);
        EXPECT_EQ(preview.width, rendered.pages[page].width);
        EXPECT_TRUE(preview.rgb == rendered.pages[page].rgb()) << "page " << page + 1;
      }
      for (const auto& file : files)
        std::filesystem::remove(file);
    }
  }
}

// The factory text map prints brown text in Brown, which a ribbon does not have; mapped to Orange,
// it has nothing to say (the closing line's ink digits are ribbon colours).
TEST_F(HtprintPreview, SaysWhatToDoAboutColoursARibbonDoesNotHave) {
  const std::string text_sample = std::string(HUETRACE_SAMPLES_PATH) + "/colour80.bin";
  SettingsBlock orange = builtin_block;
  orange.text_inks[6] = ink::orange;
  const auto factory = run({"-o", path("brown.prn"), "--preview", path("brown.png"), text_sample});
  ASSERT_EQ(factory.status, 0) << factory.err;
  EXPECT_NE(factory.err.find("ESC r 07h is not a ribbon colour"), std::string::npos) << factory.err;
  EXPECT_NE(factory.err.find("ribbon colours (0 to 6) in htcfg"), std::string::npos) << factory.err;
  const auto mapped = run({"--settings", settings(orange, "orange.cfg"), "-o", path("orange.prn"),
                           "--preview", path("orange.png"), text_sample});
  ASSERT_EQ(mapped.status, 0) << mapped.err;
  EXPECT_EQ(mapped.err.find("ESC r"), std::string::npos) << mapped.err;
  EXPECT_EQ(mapped.err.find("htcfg"), std::string::npos) << mapped.err;
}

TEST_F(HtprintPreview, PaperIsAsWideAsTheSettingsSayUnlessToldOtherwise) {
  SettingsBlock wide = builtin_block;
  wide.set(option::wide_printer);
  const std::string narrow_settings = settings(builtin_block, "narrow.cfg");
  const std::string wide_settings = settings(wide, "wide.cfg");
  constexpr int narrow_dots = 8 * 180;
  constexpr int wide_dots = 136 * 18;  // 13.6 inches
  struct Case {
    std::string settings;
    std::vector<std::string> flags;
    int width;
  };
  const Case cases[] = {
      {narrow_settings, {}, narrow_dots},       {wide_settings, {}, wide_dots},
      {narrow_settings, {"--wide"}, wide_dots}, {wide_settings, {"--narrow"}, narrow_dots},
      {wide_settings, {"--wide"}, wide_dots},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--settings",    c.settings,  "-o",
                                     path("out.prn"), "--preview", path("out.png")};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    args.push_back(cga_sample);
    const auto result = run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(testing::read_png_picture(path("out.png")).width, c.width) << c.settings;
  }
}

TEST_F(HtprintPreview, AFailedPreviewSaysWhyAndLeavesTheStreamWhole) {
  ASSERT_EQ(run({"-o", path("plain.prn"), cga_sample}).status, 0);
  const Bytes stream = testing::TestFolder::read(path("plain.prn"));
  const Bytes snapshot = testing::TestFolder::read(cga_sample);
  folder_.write("screen.png", snapshot);
  struct Case {
    std::string stream_file;
    std::string output;
    std::string preview;
    std::string said;
  };
  // A stream file named .png, so that the preview may be named as the stream.
  const std::string stream_png = path("stream.png");
  const Case cases[] = {
      {path("out.prn"), path("out.prn"), path("no/such/folder/p.png"), "no/such/folder/p.png"},
      {path("out.prn"), path("out.prn"), path("screen.png"), "would replace " + path("screen.png")},
      {stream_png, stream_png, folder_.root().string() + "/./stream.png", "replace"},
      {stream_png, "file:" + stream_png, stream_png, "replace"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(c.stream_file);
    const auto result = run({"-o", c.output, "--preview", c.preview, path("screen.png")});
    EXPECT_EQ(result.status, 4) << c.preview;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("printer stream is not affected"), std::string::npos);
    EXPECT_EQ(testing::TestFolder::read(c.stream_file), stream) << c.preview;
    EXPECT_EQ(testing::TestFolder::read(path("screen.png")), snapshot);
  }
}

// cairo writes the time it made a PDF, which is all that may differ between two of the same pages.
Bytes without_creation_date(Bytes pdf) {
  const std::string key = "/CreationDate (D:";
  const auto at = std::search(pdf.begin(), pdf.end(), key.begin(), key.end());
  if (at != pdf.end())
    std::fill(at + static_cast<std::ptrdiff_t>(key.size()),
              at + static_cast<std::ptrdiff_t>(key.size() + 14), '0');
  return pdf;
}

// htprint loads its PDF writer only for a PDF preview: its files are those of the writer every
// other program links in, byte for byte, as are its PNG pages.
TEST_F(HtprintPreview, IsWrittenAsTheLinkedWritersWriteTheStream) {
  const std::string sample = std::string(HUETRACE_SAMPLES_PATH) + "/cga640x200.png";
  for (const char* form : {"png", "pdf"}) {
    SCOPED_TRACE(form);
    const std::string preview = path(std::string("preview.") + form);
    const auto result = run({"-o", path("shot.prn"), "--preview", preview, sample});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string linked = path(std::string("linked.") + form);
    ASSERT_TRUE(printer::write_printout(
        printer::render_stream(testing::TestFolder::read(path("shot.prn")), {}).value(), linked,
        printer::dots_per_inch,
        {"cga640x200.png", std::string("htprint ") + options::project_version}));
    const Bytes written = testing::TestFolder::read(preview);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(without_creation_date(written) ==
                without_creation_date(testing::TestFolder::read(linked)));
  }
}

// A copy of htprint away from the PDF writer it loads still prints and previews as PNG; a PDF
// preview says what is missing, the stream untouched.
TEST_F(HtprintPreview, WithoutItsPdfWriterOnlyAPdfPreviewFails) {
  const std::filesystem::path lone = folder_.root() / "elsewhere" / "bin" / "htprint";
  std::filesystem::create_directories(lone.parent_path());
  std::filesystem::copy_file(HUETRACE_HTPRINT_PATH, lone);
  ASSERT_EQ(run({"-o", path("plain.prn"), cga_sample}).status, 0);
  const auto png = testing::run_program(
      lone.string(), {"-o", path("lone.prn"), "--preview", path("lone.png"), cga_sample}, folder_);
  EXPECT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(testing::TestFolder::read(path("lone.prn")),
            testing::TestFolder::read(path("plain.prn")));
  const auto pdf = testing::run_program(
      lone.string(), {"-o", path("lone.prn"), "--preview", path("lone.pdf"), cga_sample}, folder_);
  EXPECT_EQ(pdf.status, 4);
  EXPECT_NE(pdf.err.find("cannot load the PDF writer: " +
                         (folder_.root() / "elsewhere" / "lib").string()),
            std::string::npos)
      << pdf.err;
  EXPECT_NE(pdf.err.find("printer stream is not affected"), std::string::npos) << pdf.err;
  EXPECT_EQ(testing::TestFolder::read(path("lone.prn")),
            testing::TestFolder::read(path("plain.prn")));
  EXPECT_FALSE(std::filesystem::exists(path("lone.pdf")));
}

TEST_F(HtprintPreview, PaperOptionsNeedAPreview) {
  for (const char* flag : {"--wide", "--narrow"}) {
    const auto result = run({flag, "-o", path("out.prn"), cga_sample});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("--preview"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.prn")));
  }
  EXPECT_EQ(run({"-o", path("out.prn"), cga_sample, "--preview"}).status, 2);
}

}  // namespace
}  // namespace huetrace
