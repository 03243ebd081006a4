// SPDX-License-Identifier: MIT
// A stand-in installer for end-to-end tests of residency: it asks through int 16h whether a
// resident copy answers, and if none does, installs the tests' resident program and stays
// resident the way `ht` does, with the machine configuration's LPT1 attached. Exit codes
// as the installer's: 0 installed, 1 already resident; 3 for a host error.
//   huetrace_e2e_resident             install, or report the resident copy
//   huetrace_e2e_resident pid         print the process id of the copy that listens
//   huetrace_e2e_resident hot-key N   put settings whose activation key is N into that copy
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/link/link_client.h"
#include "host/link/link_folder.h"
#include "host/residency/machine_config.h"
#include "host/residency/residency.h"
#include "host/residency/residency_printer.h"
#include "platform/services.h"
#include "tests/host/residency/test_resident.h"

namespace {

using namespace huetrace;

struct Caller {
  std::array<std::uint8_t, 42> settings{};
};
constexpr std::size_t hot_key_offset = 31;

int fail(const std::string& message) {
  std::fprintf(stderr, "huetrace_e2e_resident: %s\n", message.c_str());
  return 3;
}

int print_listener_pid(const host::LinkPaths& paths) {
  const host::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, paths.socket.c_str(), sizeof address.sun_path - 1);
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    return fail("nobody listens on " + paths.socket.string());
  }
  std::printf("%d\n", static_cast<int>(peer.pid));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = std::filesystem::current_path();
  auto configuration = host::read_machine_configuration(folder);
  if (!configuration)
    return fail(configuration.error());
  const auto paths = host::user_link_paths();
  if (!paths)
    return fail(paths.error());
  const auto& link = *paths;
  if (argc > 1 && std::string_view(argv[1]) == "pid")
    return print_listener_pid(link);

  const auto& machine = *configuration;
  host::InstallLock lock(link.install_lock);
  host::LinkClient client(link.socket, &lock);
  Pc pc(host::virtual_pc_config(machine));
  host::attach_resident_link(pc, client);

  Caller& caller = pc.start_program<Caller>("");
  Registers regs = call_registers(pc);
  if (argc > 2 && std::string_view(argv[1]) == "hot-key") {
    caller.settings[hot_key_offset] = static_cast<std::uint8_t>(std::atoi(argv[2]));
    regs.ax = 0x5544;
    regs.si = far_address(pc, caller.settings.data()).offset;
    interrupt(pc, 0x16, regs);
    return client.problem().empty() ? 0 : fail(client.problem());
  }
  regs.ax = 0x3F3F;
  interrupt(pc, 0x16, regs);
  if (regs.ax == testing::test_resident_reply) {
    std::puts("already resident");
    return 1;
  }
  terminate(pc, 0);

  testing::install_test_resident(pc);
  host::ResidentPrinter printer(machine.lpt[0]);
  const auto installed =
      host::become_resident(pc, client, lock, link, [&printer](host::ResidentMachine& resident) {
        resident.attach_printer(0, printer, [&printer] { printer.finish_job(); });
      });
  if (!installed)
    return fail(installed.error());
  std::puts("installed");
  return 0;
}
