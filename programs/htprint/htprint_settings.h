// SPDX-License-Identifier: MIT
// Settings files for htprint: read and checked as HT's installer reads and checks them, written
// as a save writes them.
#pragma once

#include <string>

#include "host/expected/expected.h"
#include "pc/common/settings/settings_block.h"

namespace huetrace::htprint {

// The first 42 bytes of the file over HT's built-in block (a shorter file leaves the rest as
// built in), accepted when the magic letters and the installer's checksum test pass.
host::Expected<SettingsBlock> read_settings_file(const std::string& path);

// The block with its checksum computed, written whole (into a temporary file first, so a failed
// write leaves an older file as it was). The error, if any.
host::Expected<host::Done> write_settings_file(const std::string& path, SettingsBlock block);

// What messages call the settings file read from `path`.
std::string settings_file_name(const std::string& path);

}  // namespace huetrace::htprint
