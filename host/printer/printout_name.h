// SPDX-License-Identifier: MIT
// The files a printer's printouts become one by one in a folder (htview --follow, the pdf:
// printer sink): named by the local time each ended, so that they sort as they came.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace huetrace::printer {

// printout-YYYYMMDD-HHMMSS followed by `extension`, in `folder`, with -2, -3... before the
// extension where a file of that name is there already.
std::filesystem::path printout_name(const std::filesystem::path& folder, std::time_t when,
                                    const std::string& extension);

}  // namespace huetrace::printer
