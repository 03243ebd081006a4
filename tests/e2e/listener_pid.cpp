// For the end-to-end tests: prints the id of the process that listens on the resident link's
// socket (its SO_PEERCRED), so that a test ends only the resident copies it started.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include "host/link_folder.h"
#include "host/link_socket.h"

int main() {
  using namespace huetrace;
  const auto paths = host::user_link_paths();
  if (const auto* error = std::get_if<std::string>(&paths)) {
    std::fprintf(stderr, "listener_pid: %s\n", error->c_str());
    return 1;
  }
  const std::string socket = std::get<host::LinkPaths>(paths).socket.string();
  const host::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    std::fprintf(stderr, "listener_pid: nobody listens on %s\n", socket.c_str());
    return 1;
  }
  std::printf("%d\n", static_cast<int>(peer.pid));
  return 0;
}
