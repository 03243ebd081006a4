// SPDX-License-Identifier: MIT
// A folder of PDFs as a printer: each job a new PDF as the virtual printer prints it, the stream
// kept beside it where asked, and nothing left of a job that fails or is given up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/sink/printer_sink.h"
#include "tests/host/test_folder.h"

namespace huetrace::host {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes job = {'\r', 0x1B, 'x', '1', 'H', 'e', 'l', 'l', 'o', '\r', '\n', 0x0C, 0x1B, '@'};

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::unique_ptr<HostPrinterSink> open(const std::string& name) {
  auto opened = open_printer_sink(name);
  if (!opened) {
    ADD_FAILURE() << opened.error();
    return nullptr;
  }
  return std::move(*opened);
}

void print(HostPrinterSink& sink, const Bytes& bytes) {
  for (const std::uint8_t byte : bytes)
    ASSERT_TRUE(sink.take(byte));
}

TEST(PdfFolderSink, EachJobBecomesANewPdfAndTheStreamIsKeptOnlyWhereAsked) {
  testing::TestFolder folder;
  const fs::path pdfs = folder.root() / "made" / "printouts";  // made where it is not there
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "pdf+prn:" : "pdf:");
    fs::remove_all(pdfs);
    const auto sink = open((keep ? "pdf+prn:" : "pdf:") + pdfs.string());
    ASSERT_TRUE(sink);
    for (int dump = 0; dump < 2; ++dump) {
      print(*sink, job);
      ASSERT_EQ(sink->finish(), (Expected<Done>{Done{}}));
    }
    const std::vector<fs::path> files = files_in(pdfs);
    ASSERT_EQ(files.size(), keep ? 4u : 2u);
    for (const fs::path& file : files) {
      EXPECT_TRUE(file.filename().string().starts_with("printout-")) << file;
      if (file.extension() == ".pdf")
        EXPECT_EQ(
            testing::TestFolder::read(file).size() > 0 && testing::TestFolder::read(file)[0] == '%',
            true)
            << file << " is no PDF";
      else
        EXPECT_EQ(testing::TestFolder::read(file), job) << file;
    }
  }
}

TEST(PdfFolderSink, AJobGivenUpOrAFolderThatCannotBeMadeLeavesNoPdf) {
  testing::TestFolder folder;
  const auto sink = open("pdf:" + folder.root().string());
  ASSERT_TRUE(sink);
  print(*sink, job);
  EXPECT_EQ(sink->abandon_job(), "no PDF was written into " + folder.root().string());
  EXPECT_TRUE(files_in(folder.root()).empty());

  const std::string file = folder.write("a-file", {});
  const auto refused = open_printer_sink("pdf:" + file + "/pdfs");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("is no folder to write PDFs into"), std::string::npos)
      << refused.error();
}

}  // namespace
}  // namespace huetrace::host
