// SPDX-License-Identifier: MIT
// A network printer for the end-to-end scripts: it listens on a free port of 127.0.0.1, says the
// port on standard output, and after each connection it served writes what every connection
// brought so far to OUT (under a temporary name first, so that OUT is always whole). It ends
// after 60 seconds, or at SIGTERM.
//   huetrace_e2e_printer OUT
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/host/sink/loopback_printer.h"

int main(int argc, char** argv) {
  using huetrace::testing::LoopbackPrinter;
  using Clock = std::chrono::steady_clock;
  if (argc != 2) {
    std::fprintf(stderr, "usage: huetrace_e2e_printer OUT\n");
    return 2;
  }
  LoopbackPrinter printer(LoopbackPrinter::Behaviour::prints);
  if (!printer.listening()) {
    std::fprintf(stderr, "huetrace_e2e_printer: cannot listen on 127.0.0.1\n");
    return 3;
  }
  std::printf("%u\n", static_cast<unsigned>(printer.port()));
  std::fflush(stdout);
  const std::filesystem::path out = argv[1], partial = out.string() + ".partial";
  const auto end = Clock::now() + std::chrono::seconds(60);
  for (std::size_t connections = 1; Clock::now() < end; ++connections) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    const auto received = printer.received(connections, left);
    std::ofstream(partial, std::ios::binary)
        .write(reinterpret_cast<const char*>(received.data()),
               static_cast<std::streamsize>(received.size()));
    std::filesystem::rename(partial, out);
  }
  return 0;
}
