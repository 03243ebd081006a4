// SPDX-License-Identifier: MIT
// make_samples FOLDER                  writes the sample screens into FOLDER
// make_samples --check FOLDER          exits 1 unless FOLDER holds the screens this program makes
// make_samples --print HTPRINT FOLDER OUT
//                                      prints every sample in FOLDER with HTPRINT into
//                                      OUT/NAME.prn, with its preview beside it in OUT/NAME.png
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "host/posix/spawn.h"
#include "host/snapshot/snapshot.h"
#include "samples/sample_screens.h"

namespace {

namespace fs = std::filesystem;
using huetrace::samples::SampleScreen;

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Pictures are compared by what they show: PNG bytes differ between zlib versions.
bool same_screen(const SampleScreen& sample, const std::vector<std::uint8_t>& committed) {
  if (fs::path(sample.file).extension() != ".png")
    return committed == sample.bytes;
  const auto made = huetrace::host::load_png(sample.bytes, {});
  const auto kept = huetrace::host::load_png(committed, {});
  if (!made || !kept)
    return false;
  const auto* made_screen = &*made;
  const auto* kept_screen = &*kept;
  const auto& made_pixels = std::get<huetrace::host::GraphicsScreen>(made_screen->screen).pixels;
  const auto& kept_pixels = std::get<huetrace::host::GraphicsScreen>(kept_screen->screen).pixels;
  return made_screen->mode == kept_screen->mode && made_pixels == kept_pixels;
}

// Runs htprint on each sample with the options it needs, its preview beside its stream; the exit
// status tells whether all printed.
int print_samples(const char* htprint, const fs::path& folder, const fs::path& out) {
  std::error_code error;
  fs::create_directories(out, error);
  int status = 0;
  for (const SampleScreen& sample : huetrace::samples::sample_screens()) {
    const std::string snapshot = (folder / sample.file).string();
    const std::string printed = (out / fs::path(sample.file).stem()).string();
    const std::string stream = printed + ".prn", preview = printed + ".png";
    std::vector<std::string> args{htprint};
    args.insert(args.end(), sample.print_args.begin(), sample.print_args.end());
    args.insert(args.end(), {"-o", stream, "--preview", preview, snapshot});
    const auto child = huetrace::host::spawn(args);
    int child_status = 0;
    if (!child || waitpid(*child, &child_status, 0) != *child || !WIFEXITED(child_status) ||
        WEXITSTATUS(child_status) != 0) {
      std::fprintf(stderr, "make_samples: %s did not print %s\n", htprint, snapshot.c_str());
      status = 1;
      continue;
    }
    std::printf("%s -> %s, %s\n", snapshot.c_str(), stream.c_str(), preview.c_str());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--print") == 0) {
    return print_samples(argv[2], argv[3], argv[4]);
  }
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: make_samples [--check] FOLDER | --print HTPRINT FOLDER OUT\n");
    return 2;
  }
  const fs::path folder = argv[argc - 1];
  int status = 0;
  for (const SampleScreen& sample : huetrace::samples::sample_screens()) {
    const fs::path path = folder / sample.file;
    if (check) {
      if (!same_screen(sample, read_all(path))) {
        std::fprintf(stderr, "%s is not what make_samples makes: run make_samples %s\n",
                     path.c_str(), folder.c_str());
        status = 1;
      }
      continue;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(sample.bytes.data()),
               static_cast<std::streamsize>(sample.bytes.size()));
    if (!file) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      status = 1;
    }
  }
  return status;
}
