// SPDX-License-Identifier: MIT
// htkeys: sends scan-code bytes to the resident HT's keyboard controller, one interrupt each, so
// that a desktop shortcut or a script can ask for a dump.
#include <cstdio>
#include <string>
#include <variant>

#include "host/link/link_client.h"
#include "host/link/link_folder.h"
#include "pc/common/settings/resident_service.h"
#include "pc/ht/resident/hot_key.h"
#include "programs/htkeys/htkeys_options.h"

namespace {

using namespace huetrace;
using namespace host;

// The number the help text gives for bad usage.
constexpr int bad_usage = 2;

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "htkeys: %s\n", message.c_str());
  return status;
}

// An empty problem() is read as nobody answering; otherwise the client's own words are passed on.
std::string nobody_resident(const LinkClient& client) {
  return client.problem().empty() ? "no HT is resident (run ht first)" : client.problem();
}

}  // namespace

int main(int argc, char** argv) {
  htkeys::Options options;
  if (const auto answered =
          options::read_command_line(htkeys::command_line, argc, argv, options, bad_usage)) {
    return *answered;
  }
  const auto paths = user_link_paths();
  if (!paths)
    return fail(paths.error(), 1);
  LinkClient client((*paths).socket);

  if (options.hot_key) {
    const auto identified = client.call(link::ServiceCall{service_function::identify, {}});
    if (!identified || identified->ax != current_reply)
      return fail(
          identified ? "the resident program is not this version of HT" : nobody_resident(client),
          1);
    const auto settings = client.call(link::ServiceCall{service_function::get_settings, {}});
    if (!settings)
      return fail(nobody_resident(client), 1);
    // A key without an entry of its own is Ctrl, as HT takes it.
    const std::uint8_t hot_key = settings_from_bytes(settings->block).hot_key;
    const std::uint8_t make =
        hot_key_entries[hot_key < hot_key_entries.size() ? hot_key : ctrl_hot_key].scan_code;
    const auto release = static_cast<std::uint8_t>(make ^ release_bit);
    options.keys.bytes = {make, release, make, release};
    options.keys.count = 4;
  }
  options.keys.spacing_ms = options.spacing_ms;
  const auto status = client.send_keys(options.keys);
  if (!status)
    return fail(nobody_resident(client), 1);
  if (*status == link::KeyStatus::busy)
    return fail("the resident HT's keyboard is still busy with earlier bytes; try again", 1);
  return 0;
}
