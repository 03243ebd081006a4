// SPDX-License-Identifier: MIT
#include "host/link/link_folder.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace huetrace::host {

namespace {

constexpr mode_t private_folder = 0700;
constexpr mode_t open_to_others = 0077;

std::string system_error(const std::filesystem::path& path, const char* what) {
  return path.string() + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

Expected<LinkPaths> link_paths_in(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), private_folder) != 0 && errno != EEXIST)
    return Unexpected(system_error(folder, "cannot create the link folder"));
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0)
    return Unexpected(system_error(folder, "cannot examine the link folder"));
  if (!S_ISDIR(status.st_mode))
    return Unexpected(folder.string() +
                      ": the link folder is not a folder (or is a symbolic link)");
  if (status.st_uid != ::geteuid())
    return Unexpected(folder.string() + ": the link folder belongs to another user");
  if ((status.st_mode & open_to_others) != 0)
    return Unexpected(folder.string() +
                      ": the link folder is open to other users (it must be mode 0700)");

  LinkPaths paths{folder, folder / "ht.sock", folder / "install.lock"};
  if (paths.socket.native().size() >= sizeof(sockaddr_un::sun_path))
    return Unexpected(paths.socket.string() + ": the socket's name is too long for a Unix socket");
  return paths;
}

Expected<LinkPaths> user_link_paths() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/')
    return link_paths_in(std::filesystem::path(runtime) / "huetrace");
  return link_paths_in("/tmp/huetrace-" + std::to_string(::geteuid()));
}

}  // namespace huetrace::host
